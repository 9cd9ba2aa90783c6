// The drawing layer: pens, patterns and modes, rectangles, lines, polygons, clipping,
// the bitmap font, recorded pictures, and PNG output read back by PIL.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bitmap_font.h"
#include "platform/drawing.h"
#include "platform/files.h"
#include "platform/pictures.h"
#include "platform/png_writer.h"
#include "platform/raster.h"
#include "platform/text_engine.h"
#include "tests/support/golden.h"

namespace {

using plat::LongRect;
using plat::Pixel;

constexpr Pixel kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr plat::RGBColor kRedColor{0xFFFF, 0, 0}, kBlueColor{0, 0, 0xFFFF};

// A raster with its port, current while the test draws.
class Canvas {
 public:
  Canvas(int32_t w, int32_t h, plat::LongPoint topLeft = {}) : raster(w, h), port(plat::RasterPort(&raster, topLeft)) {
    plat::SetPort(&port);
  }
  ~Canvas() { plat::SetPort(nullptr); }
  // The raster as rows of characters: '.' white, '#' black, 'r' red, 'b' blue, '?' other.
  std::string Art() const {
    std::string out;
    for (int32_t y = 0; y < raster.Height(); ++y) {
      for (int32_t x = 0; x < raster.Width(); ++x) {
        const Pixel p = raster.At(x, y);
        out += p == plat::kWhitePixel ? '.' : p == plat::kBlackPixel ? '#' : p == kRed ? 'r' : p == kBlue ? 'b' : '?';
      }
      out += '\n';
    }
    return out;
  }
  plat::Raster raster;
  plat::GrafPort port;
};

TEST(Drawing, LinesHangBelowAndRightOfThePen) {
  struct Case {
    const char* what;
    int16_t penW, penH;
    plat::LongPoint from, to;   // v, h
    const char* art;
  };
  const Case cases[] = {
      {"horizontal", 1, 1, {1, 1}, {1, 4}, "......\n.####.\n......\n......\n"},
      {"vertical, pen 2 x 1", 2, 1, {0, 1}, {2, 1}, ".##...\n.##...\n.##...\n......\n"},
      {"diagonal", 1, 1, {0, 0}, {3, 3}, "#.....\n.#....\n..#...\n...#..\n"},
      {"backwards, pen 1 x 2", 1, 2, {1, 4}, {1, 2}, "......\n..###.\n..###.\n......\n"},
      {"no pen", 0, 1, {1, 1}, {1, 4}, "......\n......\n......\n......\n"},
  };
  for (const Case& c : cases) {
    Canvas canvas(6, 4);
    plat::PenSize(c.penW, c.penH);
    plat::MoveTo(c.from.h, c.from.v);
    plat::LineTo(c.to.h, c.to.v);
    EXPECT_EQ(canvas.Art(), c.art) << c.what;
    EXPECT_EQ(plat::GetPen().h, c.to.h) << c.what;
  }
}

TEST(Drawing, RectanglesInPatternsAndModes) {
  Canvas canvas(8, 6);
  plat::PenSize(2, 1);
  plat::FrameRect(LongRect{0, 0, 4, 6});
  EXPECT_EQ(canvas.Art(),
            "######..\n"
            "##..##..\n"
            "##..##..\n"
            "######..\n"
            "........\n"
            "........\n");
  // patCopy puts the background where the pattern is clear; patOr leaves it; patXor
  // inverts; patBic puts the background where it is set.
  plat::PenNormal();
  plat::RGBBackColor(kRedColor);
  plat::PenPat(plat::kGrayPattern);
  plat::PaintRect(LongRect{4, 0, 6, 4});
  plat::RGBForeColor(kBlueColor);
  plat::PenMode(plat::patOr);
  plat::PaintRect(LongRect{4, 4, 6, 8});
  EXPECT_EQ(canvas.Art().substr(4 * 9), "#r#rb.b.\nr#r#.b.b\n");
  plat::PenMode(plat::patXor);
  plat::PenPat(plat::kBlackPattern);
  plat::PaintRect(LongRect{5, 0, 6, 8});
  plat::PenMode(plat::patBic);
  plat::PaintRect(LongRect{4, 6, 5, 8});
  EXPECT_EQ(canvas.Art().substr(4 * 9), "#r#rb.rr\n?.?.#?#?\n");
  EXPECT_EQ(canvas.raster.At(1, 5), 0xFFFFFFFFu);   // black inverted
  EXPECT_EQ(canvas.raster.At(0, 5), 0xFF00FFFFu);   // red inverted
  // Erasing takes the background colour; FillRect its own pattern in patCopy.
  plat::EraseRect(LongRect{0, 0, 6, 8});
  std::string red;
  for (int row = 0; row < 6; ++row) red += "rrrrrrrr\n";
  EXPECT_EQ(canvas.Art(), red);
  plat::RGBForeColor(plat::kBlackColor);
  plat::FillRect(LongRect{0, 0, 2, 8}, plat::kLightGrayPattern);
  EXPECT_EQ(canvas.Art().substr(0, 18), "#rrr#rrr\nrr#rrr#r\n");
}

TEST(Drawing, ClippingAndTheRasterBoundDrawing) {
  Canvas canvas(6, 4, plat::LongPoint{10, 100});   // the raster shows the points 100..105, 10..13
  plat::ClipRect(LongRect{11, 101, 13, 104});
  plat::PaintRect(LongRect{0, 0, 100, 1000});
  EXPECT_EQ(canvas.Art(), "......\n.###..\n.###..\n......\n");
  EXPECT_EQ(plat::GetClip(), (LongRect{11, 101, 13, 104}));
  plat::ClipRect(plat::kWideOpen);
  // Far outside the raster nothing is touched; a long slanted line is walked only
  // where it crosses the raster.
  plat::PaintRect(LongRect{-(1 << 30), -(1 << 30), -5, -5});
  plat::MoveTo(-2000000000, -2000000000 - 90);
  plat::LineTo(2000000000, 2000000000 - 90);
  EXPECT_EQ(canvas.Art(), "#.....\n.###..\n.###..\n...#..\n");
}

TEST(Drawing, PolygonsFramedAndPainted) {
  Canvas canvas(7, 5);
  plat::Polygon triangle;
  triangle.points = {{0, 3}, {4, 7}, {4, -1}};   // v, h
  plat::PaintPoly(triangle);
  // Filled where the pixels' centres lie inside.
  EXPECT_EQ(canvas.Art(),
            "..#....\n"
            ".###...\n"
            "#####..\n"
            "######.\n"
            ".......\n");
  EXPECT_EQ(triangle.Bounds(), (LongRect{0, -1, 4, 7}));
  Canvas framed(7, 5);
  triangle.points.push_back(triangle.points.front());
  plat::OffsetPoly(&triangle, 0, 0);
  plat::FramePoly(triangle);
  EXPECT_EQ(framed.Art(),
            "...#...\n"
            "..#.#..\n"
            ".#...#.\n"
            "#.....#\n"
            "#######\n");
}

TEST(Drawing, TextInTheBitmapFont) {
  Canvas canvas(14, 10);
  plat::TextSize(10);
  plat::MoveTo(1, 8);
  plat::DrawString("Hi");
  EXPECT_EQ(plat::GetPen().h, 1 + 2 * plat::CharAdvance(10));
  EXPECT_EQ(plat::StringWidth("Hi"), 12);
  EXPECT_EQ(canvas.Art(),
            "..............\n"
            ".#...#...#....\n"
            ".#...#........\n"
            ".#...#..##....\n"
            ".#####...#....\n"
            ".#...#...#....\n"
            ".#...#...#....\n"
            ".#...#..###...\n"
            "..............\n"
            "..............\n");
  // srcCopy gives each character's cell the background; a large size enlarges the dots.
  Canvas big(16, 24);
  plat::TextSize(24);
  plat::TextMode(plat::srcCopy);
  plat::RGBBackColor(kRedColor);
  plat::MoveTo(0, 20);
  plat::DrawString("l");
  EXPECT_EQ(plat::GlyphScale(24), 2);
  EXPECT_EQ(big.raster.At(2, 6), plat::kBlackPixel);   // the top row of "l": columns 1 and 2, doubled
  EXPECT_EQ(big.raster.At(0, 6), kRed);
  EXPECT_EQ(big.raster.At(0, 23), kRed);               // the cell reaches the descent
  EXPECT_EQ(big.raster.At(14, 6), plat::kWhitePixel);  // the next cell
  const plat::FontInfo info = plat::GetFontInfo();
  EXPECT_EQ(info.ascent, 24);
  EXPECT_EQ(info.descent, 4);
  EXPECT_EQ(info.widMax, plat::CharAdvance(24));
  // Accented letters take their base letter's glyph; other characters a box.
  for (int r = 0; r < plat::kGlyphRows; ++r) EXPECT_EQ(plat::GlyphRows(0x8E)[r], plat::GlyphRows('e')[r]);
  EXPECT_EQ(plat::GlyphRows(0x01)[0], 0x1F);
}

TEST(Pictures, RecordedWithThePenHiddenAndReplayedWithAnOffset) {
  Canvas canvas(8, 6);
  const plat::PicHandle pic = plat::OpenPicture(LongRect{0, 0, 3, 4});
  ASSERT_NE(pic, nullptr);
  plat::ClipRect(LongRect{0, 0, 3, 3});
  plat::PaintRect(LongRect{0, 0, 2, 2});
  plat::RGBForeColor(kRedColor);
  plat::MoveTo(0, 2);
  plat::LineTo(5, 2);   // clipped at 3
  plat::PaintRect(LongRect{10, 10, 20, 20});   // clipped away: not kept
  plat::ClosePicture();
  EXPECT_EQ(canvas.Art(), "........\n........\n........\n........\n........\n........\n");
  EXPECT_EQ(plat::PictureOperations(pic), 2u);
  EXPECT_EQ(pic->states.size(), 2u);
  EXPECT_EQ(pic->bounds, (LongRect{0, 0, 3, 3}));
  plat::ClipRect(plat::kWideOpen);
  plat::DrawPicture(pic, LongRect{3, 4, 6, 8});
  EXPECT_EQ(canvas.Art(), "........\n........\n........\n....##..\n....##..\n....rrr.\n");
  // Its frame moves where the window shows it; the recorded coordinates stay.
  plat::OffsetPicture(pic, 1, 2);
  EXPECT_EQ(plat::PictureFrame(pic), (LongRect{2, 1, 5, 5}));
  EXPECT_EQ(pic->recordedFrame, (LongRect{0, 0, 3, 4}));
  plat::KillPicture(pic);
}

TEST(Pictures, TextAndPolygonsAndTheShownPen) {
  Canvas canvas(14, 10);
  plat::TextSize(10);
  const plat::PicHandle pic = plat::OpenPicture(LongRect{0, 0, 10, 14});
  plat::ShowPen();   // drawn while it is recorded
  plat::MoveTo(1, 8);
  plat::DrawString("Hi");
  plat::Polygon p;
  p.points = {{0, 13}, {3, 13}};
  plat::FramePoly(p);
  plat::HidePen();
  plat::ClosePicture();
  const std::string drawn = canvas.Art();
  EXPECT_NE(drawn.find('#'), std::string::npos);
  plat::EraseRect(LongRect{0, 0, 10, 14});
  plat::DrawPicture(pic, LongRect{0, 0, 10, 14});
  EXPECT_EQ(canvas.Art(), drawn);
  // A picture is never replayed into itself, and killing an open one shows the pen again.
  const plat::PicHandle open = plat::OpenPicture(LongRect{0, 0, 10, 14});
  plat::DrawPicture(open, LongRect{0, 0, 10, 14});
  EXPECT_EQ(plat::PictureOperations(open), 0u);
  plat::KillPicture(open);
  EXPECT_EQ(plat::GetPort()->recording, nullptr);
  EXPECT_EQ(plat::GetPort()->penLevel, 0);
  plat::KillPicture(pic);
}

TEST(Pictures, APictureLargerThanARasterIsRefused) {
  Canvas canvas(4, 4);
  // Its frame already is.
  plat::PicHandle pic = plat::OpenPicture(LongRect{0, 0, 10, plat::kMaxRasterSide + 1});
  EXPECT_EQ(plat::PictureError(pic), plat::kPictureTooLarge);
  EXPECT_EQ(plat::QDError(), plat::kPictureTooLarge);
  plat::PaintRect(LongRect{0, 0, 2, 2});
  EXPECT_EQ(plat::PictureOperations(pic), 0u);
  plat::ClosePicture();
  EXPECT_EQ(plat::QDError(), 0);
  plat::KillPicture(pic);
  // What it draws grows too large: the operation that would is not kept, nor any after.
  pic = plat::OpenPicture(LongRect{0, 0, 100, 100});
  plat::PaintRect(LongRect{0, 0, 2, 2});
  plat::MoveTo(0, 0);
  plat::LineTo(plat::kMaxRasterSide + 10, 0);
  plat::PaintRect(LongRect{0, 0, 2, 2});
  EXPECT_EQ(plat::PictureError(pic), plat::kPictureTooLarge);
  EXPECT_EQ(plat::PictureOperations(pic), 1u);
  // Nor may it hold more pixels in all than a raster.
  plat::KillPicture(pic);
  pic = plat::OpenPicture(LongRect{0, 0, 100, 100});
  plat::PaintRect(LongRect{0, 0, 30000, 3000});
  EXPECT_EQ(plat::PictureError(pic), plat::kPictureTooLarge);
  plat::KillPicture(pic);
  EXPECT_TRUE(plat::RasterSizeAllowed(plat::kMaxRasterSide, 2048));
  EXPECT_FALSE(plat::RasterSizeAllowed(plat::kMaxRasterSide, 2049));
  EXPECT_TRUE(plat::Raster(plat::kMaxRasterSide + 1, 1).Empty());
}

class PngOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("quelmor-png-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    plat::FailWritesAfter(-1);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(PngOutput, ReadBackByPILWithAPaletteOrInRGB) {
  plat::Raster few(5, 3);
  few.Set(0, 0, kRed);
  few.Set(4, 2, kBlue);
  few.Fill(LongRect{1, 1, 2, 4}, 0xFF123456u);
  plat::Raster many(300, 2);
  for (int32_t x = 0; x < 300; ++x) many.Set(x, 1, 0xFF000000u | static_cast<Pixel>(x * 0x10101));
  const std::string a = (dir / "few.png").string(), b = (dir / "many.png").string();
  std::string error;
  ASSERT_EQ(plat::WritePNGFile(a, few, &error), 0) << error;
  ASSERT_EQ(plat::WritePNGFile(b, many, &error), 0) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::EncodePNG(few, &bytes, &error));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes[25], 3);   // colour type: a palette
  ExpectPngs({{a, 5, 3, {{0, 0, 0xFF0000}, {4, 2, 0x0000FF}, {2, 1, 0x123456}, {2, 0, 0xFFFFFF}}, ""},
              {b, 300, 2, {{299, 1, 0x2C2C2B}, {255, 1, 0xFFFFFF}, {256, 1, 0x010100}, {100, 0, 0xFFFFFF}}, ""}});
  EXPECT_FALSE(plat::EncodePNG(plat::Raster(), &bytes, &error));
  EXPECT_EQ(error, "the picture is empty");
}

TEST_F(PngOutput, AFailedWriteLeavesTheFileThatWasThere) {
  const std::string path = (dir / "old.png").string();
  std::ofstream(path) << "old";
  plat::FailWritesAfter(10);
  std::string error;
  EXPECT_NE(plat::WritePNGFile(path, plat::Raster(40, 40), &error), 0);
  EXPECT_FALSE(error.empty());
  plat::FailWritesAfter(-1);
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "old");
  EXPECT_NE(plat::WritePNGFile((dir / "no-such-folder" / "x.png").string(), plat::Raster(2, 2), &error), 0);
}

}  // namespace
