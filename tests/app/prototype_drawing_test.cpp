// The picture of a sound-object prototype in the Object Prototypes window.

#include <string>

#include "app/event_loop.h"
#include "app/prototype_drawing.h"
#include "app/window_activation.h"
#include "core/picture_slots.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "soundobjects/prototype_durations.h"
#include "tests/app/window_picture.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "tests/support/golden.h"

namespace {

class PrototypeDrawing : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    iProto = a;
  }
  // Prototype a of 1000 ms: three notes, two score lines, a reference duration.
  void Give() {
    GiveMIDI(a, {{0, 0x90, 0}, {0, 60, 0}, {0, 64, 0},  {350, 0x90, 0}, {0, 64, 0}, {0, 64, 0},
                 {300, 0x80, 0}, {0, 60, 0}, {0, 0, 0}, {350, 0x80, 0}, {0, 64, 0}, {0, 0, 0}});
    GiveScore(a, {{0, 500.}, {600, 400.}});
    int lengthening = 0;
    ASSERT_EQ(SetPrototypeDuration(a, &lengthening), OK);
    ASSERT_EQ((*p_Dur)[a], 1000);
    (*p_Tref)[a] = 1000;
    (*p_Type)[a] = kMIDISequenceKind | kCsoundScoreKind;
  }
  int Draw(const plat::LongRect& frame = PictFrame) { return app::DrawPrototype(a, wPrototypes, frame); }
  std::string Texts() const { return PictureTexts(p_Picture[1]); }
  static bool Shows(const std::string& texts, const std::string& text) {
    return texts.find(text + "@") != std::string::npos;
  }
};

TEST_F(PrototypeDrawing, APrototypeWithItsProperties) {
  Give();
  (*p_PivMode)[a] = kModePercent;
  (*p_PivPos)[a] = 50.f;
  (*p_PeriodMode)[a] = kModeMs;
  (*p_BeforePeriod)[a] = 200.f;
  (*p_CoverBeg)[a] = (*p_CoverEnd)[a] = 0;
  (*p_MaxCoverBeg)[a] = 20;
  (*p_MaxCoverEnd)[a] = 10;
  (*p_ContBeg)[a] = 1;
  (*p_MaxBegGap)[a] = 100;
  (*p_MaxTruncBeg)[a] = 30;
  (*p_BreakTempo)[a] = 1;
  (*p_OkCompress)[a] = 0;
  (*p_CsoundInstr)[a] = 3;
  (*p_DefaultChannel)[a] = 2;
  (*p_Tpict)[a] = 400;
  ASSERT_EQ(Draw(), OK);
  EXPECT_EQ(PictureWindow[1], wPrototypes);
  EXPECT_EQ(Npicture, 2);
  const std::string path = sandbox + "/prototype.png";
  ASSERT_TRUE(WriteWindowPicture(wPrototypes, path));
  // In the picture's own pixels: the frame is 287 x 260; 12 pixels a line of text; the
  // scale runs from 36 to 251 over the 1100 ms from the gap before the object to its
  // end; the object's box lies from x 55 to 250, y 72 to 84; the marker at 400 ms is
  // at x 133.
  ExpectPngs({{path, 287, 260,
               {{0, 0, 0x000000},      // the frame, with a pen 2 pixels wide
                {1, 259, 0x000000},
                {200, 72, 0x794A00},   // the box, framed in the colour of terminals
                {150, 72, 0xEE0000},   // the line from the pivot at 500 ms, in the colour of pivots
                {101, 75, 0xFFFF00},   // and hatched in the colour of sound-objects
                {100, 75, 0xFFFFFF},
                {133, 200, 0xFF0000}},  // the marker
               "pictures/prototype.png"}});
  const std::string texts = Texts();
  for (const char* t : {"CoverBeg", "CoverEnd", "ContBeg", "#ContEnd", "TruncBeg", "#TruncEnd", "BreakTempo",
                        "Expand at will", "Do not compress", "400 ms", "Force to Csound instrument 3",
                        "Force to MIDI channel 2", "a"})
    EXPECT_TRUE(Shows(texts, t)) << t << " in " << texts;
  EXPECT_FALSE(Shows(texts, "MIDI sequence is INACTIVE"));
}

TEST_F(PrototypeDrawing, TheRulerOfASecondOver250Pixels) {
  Give();
  // 322 pixels wide: 250 between the ends of the scale.
  ASSERT_EQ(Draw(plat::LongRect{0, 0, 260, 322}), OK);
  int ticks = 0;
  for (const plat::Picture::Op& op : p_Picture[1]->ops)
    if (op.kind == plat::DrawKind::Line && op.r.top == 16 && op.r.left == op.r.right && op.r.bottom > 16) {
      EXPECT_EQ((op.r.left - 36) % 25, 0) << op.r.left;
      ++ticks;
    }
  EXPECT_EQ(ticks, 11);   // every 100 ms, 0 to 1 s
  const std::string texts = Texts();
  EXPECT_EQ(texts.substr(0, 21), "0@33,15 1.00s@271,15 ");
}

TEST_F(PrototypeDrawing, WhatThePictureSaysOfTheObject) {
  // An empty prototype: the text centred in the frame (top 120, left 344, bottom 380,
  // right 631, in the window's coordinates).
  ASSERT_EQ(Draw(), OK);
  EXPECT_EQ(Texts(), "This sound-object is empty@409,244 ");
  Give();
  // Covered entirely at both ends; a smooth object; a relocatable object's pivot.
  (*p_CoverBeg)[a] = (*p_CoverEnd)[a] = 1;
  (*p_Tref)[a] = 0;
  (*p_Type)[a] = kCsoundScoreKind;   // its MIDI code does not play
  (*p_CsoundInstr)[a] = -1;
  (*p_DefaultChannel)[a] = -1;
  (*p_FixScale)[a] = 1;
  ASSERT_EQ(Draw(), OK);
  std::string texts = Texts();
  for (const char* t : {"This object may be entirely covered", "Smooth object: no pivot", "MIDI sequence is INACTIVE",
                        "Never change Csound instruments", "Never change MIDI channels", "Never rescale"})
    EXPECT_TRUE(Shows(texts, t)) << t << " in " << texts;
  EXPECT_FALSE(Shows(texts, "CoverBeg"));
  // The marker is placed once, from Hpos, then kept.
  (*p_Tref)[a] = 1000;
  (*p_Tpict)[a] = Infneg;
  Hpos = 494;   // the scale runs from 380 to 595 over the object's 1000 ms
  ASSERT_EQ(Draw(), OK);
  EXPECT_EQ((*p_Tpict)[a], (494 - 380) * 1000 / (595 - 380));
  ASSERT_EQ(Draw(), OK);
  EXPECT_EQ((*p_Tpict)[a], 530);
  EXPECT_EQ(Hpos, 380 + 530 * 215 / 1000);
}

// The user clicks in the drawing of the front page: the marker goes to the point clicked,
// and the date under it is the marker's.
TEST_F(PrototypeDrawing, AClickInTheDrawingMovesTheMarkerThere) {
  Give();
  (*p_Tpict)[a] = 100;
  QMActivateWindow(-6, wPrototypes);   // in front, drawn, without compiling the grammar first
  plat::ClickInWindow(gpDialogs[wPrototypes], plat::Point{200, 494});
  app::MainEvent();
  EXPECT_EQ(Hpos, 494);
  EXPECT_EQ((*p_Tpict)[a], (494 - 380) * 1000 / (595 - 380));
  EXPECT_TRUE(Shows(Texts(), "530 ms")) << Texts();
  // Another click further right moves it on.
  plat::ClickInWindow(gpDialogs[wPrototypes], plat::Point{300, 595});
  app::MainEvent();
  EXPECT_EQ((*p_Tpict)[a], 1000);
}

TEST_F(PrototypeDrawing, OnlyATerminalsPrototypeInAGraphicWindow) {
  Give();
  EXPECT_EQ(app::DrawPrototype(a, wData, PictFrame), NO);
  EXPECT_EQ(app::DrawPrototype(a, WMAX, PictFrame), NO);
  EXPECT_EQ(app::DrawPrototype(1, wPrototypes, PictFrame), OK);
  EXPECT_EQ(app::DrawPrototype(Jvok, wPrototypes, PictFrame), OK);
  EXPECT_EQ(p_Picture[1], nullptr);
  // The window shows its prototype when it comes to the front (the project compiled,
  // else the editor's command compiles it first).
  CompiledGr = CompiledAl = 1;
  EXPECT_EQ(QMActivateWindow(-10, wPrototypes), OK);
  EXPECT_NE(p_Picture[1], nullptr);
}

}  // namespace
