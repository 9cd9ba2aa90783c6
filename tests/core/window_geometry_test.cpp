#include <cstdio>
#include <string>

#include "app/window_activation.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/text_engine.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

class WindowGeometry : public QmTest {
 protected:
  // The Data window with `lines` visible lines of 13 pixels and `count` lines "line NN" of text.
  void DataWindow(int lines, int count, bool finalReturn) {
    plat::SizeWindow(Window[wData], 530, static_cast<int16_t>(13 * lines + 2));
    AdjustWindowContents(wData);
    std::string text;
    for (int i = 0; i < count; ++i) {
      char line[16];
      std::snprintf(line, sizeof line, "line %02d", i % 100);
      text += line;
      if (i + 1 < count || finalReturn) text += '\r';
    }
    TEH[wData]->SetText(text);
    SetVScroll(wData);
  }
  int Value(int w) { return plat::GetControlValue(vScroll[w]); }
  int FirstVisibleLine(int w) {
    return (TEH[w]->ViewRect().top + (linesInFolder[w] > 1 ? 1 : 0) - TEH[w]->DestRect().top) / 13;
  }
};

TEST_F(WindowGeometry, ViewRectCountsTheLinesThatFit) {
  // Data: 530 x 420, a vertical bar, 13-pixel lines.
  EXPECT_EQ(linesInFolder[wData], 32);
  EXPECT_EQ(TEH[wData]->ViewRect(), (plat::LongRect{0, 0, 13 * 32 + 1, 515}));
  EXPECT_EQ(TEH[wData]->DestRect().left, 4);
  EXPECT_EQ(TEH[wData]->DestRect().top, 1);
  EXPECT_EQ(vScroll[wData]->rect, (plat::Rect{-1, 515, 406, 531}));

  plat::SizeWindow(Window[wData], 200, 10);   // too small for one line
  SetViewRect(wData);
  EXPECT_EQ(linesInFolder[wData], 1);
  EXPECT_EQ(TEH[wData]->ViewRect(), (plat::LongRect{0, 0, 10, 185}));
  EXPECT_EQ(TEH[wData]->DestRect().top, 0);   // one line: no vertical inset

  // The Message window keeps 16 pixels free on both sides.
  EXPECT_EQ(TEH[wMessage]->ViewRect(), (plat::LongRect{0, 16, 12, 1008}));
  EXPECT_EQ(linesInFolder[wMessage], 1);
  // The Csound score page keeps its strip of buttons below the text.
  EXPECT_EQ(TEH[wPrototypes7]->ViewRect().bottom, 1 + 13 * ((340 - 36 - 2) / 13));
  EXPECT_EQ(vScroll[wPrototypes7]->rect.bottom, 340 - 34);
}

TEST_F(WindowGeometry, AFinalReturnScrollsOneLineFurther) {
  DataWindow(10, 40, false);
  EXPECT_EQ(plat::GetControlMaximum(vScroll[wData]), 30);
  DataWindow(10, 40, true);
  EXPECT_EQ(plat::GetControlMaximum(vScroll[wData]), 31);
  DataWindow(10, 4, false);
  EXPECT_EQ(plat::GetControlMaximum(vScroll[wData]), 0);   // never below 0
  plat::SetControlValue(vScroll[wData], 0);
}

TEST_F(WindowGeometry, ShowSelectCentresTheSelection) {
  struct Case {
    int fromValue, firstLine, lastLine, mode, value;
  };
  const Case cases[] = {
      {0, 50, 52, 1, 47},    // three lines in a ten-line view: centred
      {0, 30, 49, 2, 45},    // twenty lines moving forwards: centred on their end
      {0, 30, 49, 0, 26},    // moving backwards: on their start
      {0, 30, 49, 1, 26},
      {0, 30, 49, 3, 0},     // any other mode leaves the view
      {45, 47, 47, 1, 45},   // already in view: nothing moves
      {0, 98, 99, 2, 90},    // kept within the range
      {60, 1, 1, 0, 0},
  };
  DataWindow(10, 100, false);
  for (const Case& c : cases) {
    plat::SetControlValue(vScroll[wData], static_cast<int16_t>(c.fromValue));
    AdjustTextInWindow(wData);
    TEH[wData]->SetSelection(c.firstLine * 8, c.lastLine * 8 + 3);
    EXPECT_EQ(ShowSelect(c.mode, wData), OK);
    EXPECT_EQ(Value(wData), c.value) << c.firstLine << "-" << c.lastLine << " mode " << c.mode;
    EXPECT_EQ(FirstVisibleLine(wData), c.value);   // the text follows the bar
  }
  EXPECT_TRUE(TEH[wData]->IsActive());
  EXPECT_EQ(ShowSelect(1, 39), 0);
}

TEST_F(WindowGeometry, ScrollArrowsAndPages) {
  DataWindow(10, 100, false);
  plat::Control* bar = vScroll[wData];
  vScrollProc(bar, plat::kControlUpButtonPart);
  EXPECT_EQ(Value(wData), 0);                          // nothing above the top
  vScrollProc(bar, plat::kControlDownButtonPart);
  EXPECT_EQ(Value(wData), 1);
  vScrollProc(bar, plat::kControlPageDownPart);        // 131 / 10 - 1 lines a page
  EXPECT_EQ(Value(wData), 13);
  EXPECT_EQ(FirstVisibleLine(wData), 13);
  vScrollProc(bar, plat::kControlPageUpPart);
  EXPECT_EQ(Value(wData), 1);
  plat::SetControlValue(bar, 90);
  vScrollProc(bar, plat::kControlDownButtonPart);
  EXPECT_EQ(Value(wData), 90);                         // nothing below the bottom
  EXPECT_EQ(vScrollProc(nullptr, plat::kControlDownButtonPart), 0);
}

TEST_F(WindowGeometry, GraphicWindowsScrollTheirDrawing) {
  SetMaxControlValues(wGraphic, plat::Rect{0, 0, 1000, 2000});
  const plat::Rect port = plat::PortRect(Window[wGraphic]);
  EXPECT_EQ(plat::GetControlMaximum(vScroll[wGraphic]), 1000 - port.Height() + 4);
  EXPECT_EQ(plat::GetControlMaximum(hScroll[wGraphic]), 2000 - port.Width() + 4);
  Vmin[wGraphic] = 0;
  Vmax[wGraphic] = 1000;
  plat::SetControlValue(vScroll[wGraphic], 100);
  EXPECT_EQ(AdjustGraph(0, wGraphic, vScroll[wGraphic]), OK);
  EXPECT_EQ(Vmin[wGraphic], -100);
  EXPECT_EQ(Vmax[wGraphic], 900);
  EXPECT_EQ(Vzero[wGraphic], -100);
  EXPECT_EQ(SlideV[wGraphic], 100);
  hScrollProc(hScroll[wGraphic], plat::kControlPageDownPart);   // half the window's width
  EXPECT_EQ(SlideH[wGraphic], port.Width() / 2);
  EXPECT_EQ(Hzero[wGraphic], -(port.Width() / 2));
  EXPECT_EQ(Hmin[wGraphic], INT32_MAX);                          // nothing drawn across: no extent to move
  SetMaxControlValues(wGraphic, plat::Rect{0, 0, 10, 10});       // smaller than the window
  EXPECT_EQ(plat::GetControlMaximum(vScroll[wGraphic]), 0);
}

TEST_F(WindowGeometry, AdjustWindowKeepsWindowsOnTheScreen) {
  struct Case {
    int w;
    plat::Rect asked, placed;
  };
  const Case cases[] = {
      {wGrammar, {700, 100, 900, 400}, {568, 100, 768, 400}},      // moved up
      {wGrammar, {100, 900, 300, 1200}, {100, 724, 300, 1024}},    // moved left
      {wGrammar, {100, 0, 2000, 500}, {44, 0, 768, 500}},          // moved up to its limit and cut
      {wRandomSequence, {100, 100, 500, 900}, {100, 100, 180, 330}},   // can't grow: keeps its size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdjustWindow(Window[c.w], c.w, c.asked.top, c.asked.left, c.asked.bottom, c.asked.right), OK);
    EXPECT_EQ(Window[c.w]->bounds, c.placed) << c.w;
  }
  const plat::Rect before = Window[wTrace]->bounds;
  AdjustWindow(nullptr, wTrace, 0, 0, 10, 10);   // without a record it keeps its rectangle
  EXPECT_EQ(Window[wTrace]->bounds, before);
  EXPECT_EQ(AdjustWindow(nullptr, 39, 0, 0, 10, 10), 0);
  // The Message window goes back along the bottom whatever is asked.
  AdjustWindow(Window[wMessage], wMessage, 10, 10, 300, 300);
  EXPECT_EQ(Window[wMessage]->bounds, (plat::Rect{756, 0, 768, 1024}));
  // The text was relaid for the new size.
  AdjustWindow(Window[wGrammar], wGrammar, 100, 100, 230, 400);
  EXPECT_EQ(linesInFolder[wGrammar], (130 - 2) / 13);
}

TEST_F(WindowGeometry, GrowingFollowsTheMouseWithinLimits) {
  const plat::Rect before = Window[wTrace]->bounds;
  plat::PostMouseUp({static_cast<int16_t>(before.bottom + 50), static_cast<int16_t>(before.right - 100)});
  EXPECT_EQ(MyGrowWindow(wTrace, {before.bottom, before.right}), 1);
  EXPECT_EQ(Window[wTrace]->bounds.Height(), before.Height() + 50);
  EXPECT_EQ(Window[wTrace]->bounds.Width(), before.Width() - 100);
  EXPECT_EQ(linesInFolder[wTrace], (before.Height() + 50 - 2) / 13);
  plat::PostMouseUp({0, 0});
  EXPECT_EQ(MyGrowWindow(wTrace, {before.bottom, before.right}), 1);
  EXPECT_EQ(Window[wTrace]->bounds.Height(), 80);
  EXPECT_EQ(Window[wTrace]->bounds.Width(), 80);
  EXPECT_EQ(MyGrowWindow(wTrace, {0, 0}), 0);            // released where pressed
  EXPECT_EQ(MyGrowWindow(wRandomSequence, {0, 0}), 0);   // a dialog can't grow
}

TEST_F(WindowGeometry, ActivationBringsTheWindowInFront) {
  EXPECT_EQ(QMActivateWindow(-10, wData), OK);
  EXPECT_EQ(plat::FrontWindow(), Window[wData]);
  EXPECT_TRUE(Window[wData]->hilited);
  EXPECT_TRUE(TEH[wData]->IsActive());
  QMActivateWindow(-10, wTrace);
  EXPECT_EQ(plat::FrontWindow(), Window[wTrace]);
  EXPECT_FALSE(Window[wData]->hilited);
  EXPECT_FALSE(TEH[wData]->IsActive());
  EXPECT_FALSE(vScroll[wData]->visible);   // the window left hides its bars
  EXPECT_TRUE(vScroll[wTrace]->visible);
  EXPECT_TRUE(Window[wData]->visible);
  // Output printed behind goes under the front window without taking it.
  ShowWindowBehind(wScrap);
  EXPECT_EQ(plat::FrontWindow(), Window[wTrace]);
  EXPECT_EQ(plat::WindowList()[1], Window[wScrap]);
  EXPECT_TRUE(Window[wScrap]->visible);
}

TEST_F(WindowGeometry, SetUpWindowRefusesAnIndexBeyondTheTable) {
  responder.ExpectAlert("Internal problem in setting up windows. Restart your Mac!");
  EXPECT_EQ(SetUpWindow(39), ABORT);
}

TEST_F(WindowGeometry, SettingUpAgainKeepsOnePairOfScrollBars) {
  for (int w : {wData, wGraphic}) {
    const std::size_t controls = Window[w]->controls.size();
    ASSERT_EQ(SetUpWindow(w), OK);
    EXPECT_EQ(Window[w]->controls.size(), controls) << w;
    EXPECT_TRUE(plat::IsLiveControl(vScroll[w])) << w;
    EXPECT_EQ(hScroll[w] != nullptr, OKhScroll[w] == 1) << w;
  }
}

}  // namespace
