// Items drawn as they are played: the item graphic with its ruler and column lines,
// the piano roll with its key scale, a picture too large for a raster, and the
// colours they take.

#include <cstdio>
#include <string>
#include <vector>

#include "app/diagrams.h"
#include "app/item_graphic.h"
#include "app/piano_roll_drawing.h"
#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/picture_slots.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "platform/drawing.h"
#include "platform/pictures.h"
#include "platform/windows.h"
#include "tests/app/window_picture.h"
#include "tests/support/golden.h"
#include "tests/timing/play_road_fixture.h"
#include "timing/performance_params.h"
#include "timing/phase_diagram.h"

namespace {

class ItemDrawing : public PlayRoadTest {
 protected:
  void SetUp() override {
    PlayRoadTest::SetUp();
    ShowGraphic = 1;
  }

  // Plays the item, which the Graphic window then shows.
  void Play(const std::string& item) { ASSERT_EQ(PlayBuffer(Item(item), 0), OK); }

  std::string File(const std::string& name) const { return sandbox + "/" + name + ".png"; }

  static std::string Texts(plat::PicHandle pic) { return PictureTexts(pic); }
};

TEST_F(ItemDrawing, AnItemGraphicWithItsRuler) {
  responder.ExpectQuestion("This project doesn't require sound-objects. Use piano roll display ?", 2);
  Play("{C4 D4 {1/4, E4 F4 G4 A4} B4, C3 - G3 _}");
  ASSERT_NE(p_Picture[0], nullptr);
  EXPECT_EQ(PictureWindow[0], wGraphic);
  EXPECT_EQ(GraphicOn, 0);
  plat::Raster shown;
  ASSERT_TRUE(WriteWindowPicture(wGraphic, File("item"), &shown));
  // At 10 points: date 0 at x 13, the axis at y 14, boxes from y 44, 13 pixels high;
  // one pixel is 10 ms; the Graphic window is as wide as the picture.
  const plat::LongRect port = plat::GetWindowPort(Window[wGraphic])->portRect;
  EXPECT_EQ(shown.Width(), port.Width());
  ExpectPngs({{File("item"), shown.Width(), shown.Height(),
               {{13, 14, 0x000000},    // the axis
                {14, 20, 0x000000},    // the major tick at 0, 2 pixels wide and 6 long
                {15, 20, 0xFFFFFF},
                {23, 17, 0x000000},    // a tick every 100 ms
                {13, 40, 0x000075},    // the beat line, in the colour of streaks
                {13, 44, 0x000000},    // C4's box, framed in the colour of simple notes
                {16, 46, 0xFFFF00}},   // and painted in the colour of sound-objects
               "pictures/item.png"}});
  // The labels: the ruler's in seconds, the beat numbers, then the boxes'; the short
  // notes' labels go below their boxes, on rows of their own when they would touch.
  EXPECT_EQ(Texts(p_Picture[0]).substr(0, 30), "0@10,13 1.00s@98,13 2.00s@198,");
}

TEST_F(ItemDrawing, AnOutTimeObjectIsABarLabelledBelowIt) {
  Play("C4 <<D4>> E4");
  const std::string texts = Texts(p_Picture[0]);
  EXPECT_NE(texts.find("C4@57,53 "), std::string::npos) << texts;
  // Of zero duration, on a line of its own: its label between "<<" and ">>", centred
  // below where its box would be (23 pixels below the top of its row).
  const std::size_t at = texts.find("<<D4>>@");
  ASSERT_NE(at, std::string::npos) << texts;
  const int y = std::stoi(texts.substr(texts.find(',', at) + 1));
  EXPECT_EQ((y - 44 - 23) % 25, 0) << texts;
  EXPECT_GT(y, 53);
}

TEST_F(ItemDrawing, TheRulerFollowsTheGraphicScale) {
  // Ticks every 10 pixels at 1/1 (100 ms) and at 10/1 (10 ms), every 50 at 5/1
  // (100 ms); labels every 100 pixels, or at every tick with three decimals.
  struct Case {
    int p, q;
    const char* labels;
  };
  const Case cases[] = {
      {1, 1, "0@10,13 1.00s@98,13 2.00s@198,13 3.00s@298,13 "},
      {10, 1, "0@10,13 0.10s@98,13 0.20s@198,13 0.30s@298,13 "},
      {5, 1, "0@10,13 0.100s@45,13 0.200s@95,13 0.300s@145,13 0.400s@195,13 0.500s@245,13 0.600s@295,13 "},
  };
  for (const Case& c : cases) {
    GraphicScaleP = c.p;
    GraphicScaleQ = c.q;
    const plat::SavedPort saved;
    plat::SetPort(plat::GetWindowPort(Window[wGraphic]));
    plat::TextSize(10);
    const plat::LongRect frame{0, 0, 60, 340};
    const plat::PicHandle pic = plat::OpenPicture(frame);
    int32_t axis = 0;
    int overflow = 0;
    PlayPrototypeOn = 1;   // the ruler alone, without column lines
    EXPECT_EQ(app::DrawItemBackground(frame, 0, 12, 13, 13, NO, nullptr, &axis, 44, &overflow), OK);
    PlayPrototypeOn = 0;
    plat::ClosePicture();
    EXPECT_EQ(axis, 14);
    EXPECT_EQ(overflow, 0);
    EXPECT_EQ(Texts(pic), c.labels) << c.p << "/" << c.q;
    plat::KillPicture(pic);
  }
}

TEST_F(ItemDrawing, APianoRollWithItsKeyScale) {
  ShowPianoRoll = 1;
  Play("{C4 D4 E4 F4 G4, C3 G3 C3, _chan(2) E5 D5}");
  ASSERT_NE(p_Picture[0], nullptr);
  ASSERT_NE(NoteScalePicture, nullptr);
  plat::Raster shown;
  ASSERT_TRUE(WriteWindowPicture(wGraphic, File("piano-roll"), &shown));
  // Keys 48 to 76 give the range 48..78, 3 pixels a key from y 51; date 0 at x 31.
  ExpectPngs({{File("piano-roll"), shown.Width(), shown.Height(),
               {{40, 106, 0x8C6135},    // C4 on channel 1, in its colour
                {100, 58, 0xFF0000},    // E5 on channel 2: red
                {3, 140, 0x007575},     // the label "c3" of the key scale
                {35, 52, 0xC3C300}},    // the F sharp line of key 78
               "pictures/piano-roll.png"}});
  EXPECT_EQ(Texts(NoteScalePicture), "c3@2,145 c4@2,109 c5@2,73 f#3@2,127 f#4@2,91 f#5@2,55 ");
  // A channel's colour changed is the colour its notes are drawn in; without graphics
  // colours every bar is black.
  PianoColor[1] = plat::RGBColor{0, 0x8000, 0x4000};
  Play("{C4 D4 E4 F4 G4, C3 G3 C3, _chan(2) E5 D5}");
  ASSERT_TRUE(WriteWindowPicture(wGraphic, File("recoloured")));
  UseGraphicsColor = 0;
  Play("{C4 D4 E4 F4 G4, C3 G3 C3, _chan(2) E5 D5}");
  ASSERT_TRUE(WriteWindowPicture(wGraphic, File("black")));
  ExpectPngs({{File("recoloured"), shown.Width(), shown.Height(), {{100, 58, 0x008040}, {40, 106, 0x8C6135}}, ""},
              {File("black"), shown.Width(), shown.Height(), {{100, 58, 0x000000}, {40, 106, 0x000000}}, ""}});
}

TEST_F(ItemDrawing, APictureTooLargeIsRefusedAndMayTurnGraphicsOff) {
  // At 100 pixels to 10 ms a five-second item needs 50,000 pixels: more than a raster.
  GraphicScaleP = 100;
  for (const int pianoRoll : {0, 1}) {
    ShowGraphic = 1;
    ShowPianoRoll = pianoRoll;
    responder.ExpectQuestion("Picture is too large. Disable graphics", pianoRoll ? 2 : 1);
    Play("C4 D4 E4 F4 G4");
    EXPECT_EQ(p_Picture[0], nullptr) << pianoRoll;
    EXPECT_EQ(Npicture, 0);
    plat::Raster none;
    EXPECT_FALSE(app::RenderWindowPicture(wGraphic, &none));
    // Yes turns graphics off, No leaves them on.
    EXPECT_EQ(ShowGraphic, pianoRoll ? 1 : 0) << pianoRoll;
  }
}

TEST_F(ItemDrawing, KeysAndChannelsOutsideTheirTablesAreNotDrawn) {
  Hdl<Hdl<SequencePerformance>> lines = GiveSpaceFor<Hdl<SequencePerformance>>(1);
  ASSERT_NE(lines, nullptr);
  (*lines)[0] = NewSequencePerformance();
  ASSERT_NE((*lines)[0], nullptr);
  const plat::LongRect frame{0, 0, 200, 400};
  ASSERT_EQ(app::OpenGraphic(wGraphic, frame, NO), OK);
  int overflow = 0;
  auto drawn = [&](int key, int channel) {
    const std::size_t before = plat::PictureOperations(p_Picture[0]);
    EXPECT_EQ(app::DrawPianoNote(key, 0, channel, 1000, lines, 31, 51, 3, 54, 66, frame, &overflow), OK);
    return plat::PictureOperations(p_Picture[0]) > before;
  };
  EXPECT_TRUE(drawn(60, 0));
  EXPECT_TRUE(drawn(60, 15));
  for (const auto& [key, channel] : std::vector<std::pair<int, int>>{{-1, 0}, {128, 0}, {60, -1}, {60, 16}})
    EXPECT_FALSE(drawn(key, channel)) << key << " " << channel;
  // Nor is a note of a line that has no record.
  EXPECT_EQ(app::DrawPianoNote(60, 1, 0, 1000, lines, 31, 51, 3, 54, 66, frame, &overflow), OK);
  app::CloseGraphic(wGraphic, 400, 200, 0, frame);
  DisposeSequencePerformance(&(*lines)[0]);
  MyDisposeHandle(&lines);
}

TEST_F(ItemDrawing, DrawingOneLineOfTheTimeSetting) {
  Play("C4 D4 E4");
  const plat::PicHandle shown = p_Picture[0];
  ASSERT_NE(shown, nullptr);
  // A line that holds a silence and no instance draws nothing and leaves the window
  // as it was; with graphics off nothing is drawn at all.
  p_Seq = GiveSpaceFor<PhaseLine>(1);
  (*p_Seq)[0] = GiveSpaceFor<PhaseCell>(3);
  (**p_Seq)[0][0] = 0;
  (**p_Seq)[0][1] = 1;
  (**p_Seq)[0][2] = -1;
  Hdl<int32_t> last = GiveSpaceFor<int32_t>(1);
  (*last)[0] = 2;
  p_Instance = GiveSpaceFor<SoundObjectInstance>(2);
  EXPECT_EQ(app::DrawSequence(0, p_Instance, nullptr, nullptr, 0, 2, last, YES, nullptr, nullptr, nullptr), OK);
  EXPECT_EQ(p_Picture[0], shown);
  ShowGraphic = 0;
  EXPECT_EQ(app::DrawSequence(0, p_Instance, nullptr, nullptr, 0, 2, last, YES, nullptr, nullptr, nullptr), OK);
  EXPECT_EQ(p_Picture[0], shown);
  MyDisposeHandle(&(*p_Seq)[0]);
  MyDisposeHandle(&p_Seq);
  MyDisposeHandle(&p_Instance);
  MyDisposeHandle(&last);
}

TEST_F(ItemDrawing, ClearingOrClosingTheWindowDisposesOfItsPictures) {
  ShowPianoRoll = 1;
  Play("C4 D4");
  ASSERT_NE(p_Picture[0], nullptr);
  EXPECT_EQ(app::KillDiagrams(wGraphic), OK);
  EXPECT_EQ(p_Picture[0], nullptr);
  EXPECT_EQ(NoteScalePicture, nullptr);
  EXPECT_EQ(Npicture, 0);
  EXPECT_GT(Hmin[wGraphic], Hmax[wGraphic]);   // an empty extent
}

}  // namespace
