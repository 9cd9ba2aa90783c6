#include "core/text_layer.h"
#include "app/window_activation.h"
#include "core/clipboard.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "platform/clipboard.h"
#include "tests/support/qm_test.h"

namespace {

using TextLayer = QmTest;

TEST_F(TextLayer, PrintMarksTheOwningDocument) {
  struct Case {
    int w;
    int result;
    int markedWindow;   // -1: nothing marked
  };
  const Case cases[] = {
      {wData, 1, wData},
      {wTrace, 1, wTrace},
      {wMessage, 1, -1},                    // output windows are never documents
      {wInfo, 1, -1},
      {wCsoundTables, 1, wCsoundInstruments},
      {wPrototypes7, 1, -1},                // its own owner, and not a saved document
      {wPrototypes2, 0, -1},                // a page without text
      {39, 1, -1},                          // beyond the table: ignored
  };
  for (const Case& c : cases) {
    for (int& d : Dirty) d = 0;
    EXPECT_EQ(Print(c.w, "x"), c.result) << c.w;
    for (int w = 0; w < WMAX; ++w) EXPECT_EQ(Dirty[w], w == c.markedWindow ? 1 : 0) << c.w << " marks " << w;
  }
  EXPECT_FALSE(TEH[wMessage]->IsActive());   // locked windows keep their text inactive
  EXPECT_EQ(WindowText(wCsoundTables), "x");
}

// A text holds at most kTextCapacity characters: what would pass it is not inserted,
// the alert comes once until there is room again, and the running command fails.
TEST_F(TextLayer, ATextStopsAtItsCapacity) {
  const std::string kFull = "The ‘Data’ window can hold at most 16777216 characters of text: what would go beyond it "
                            "was left out";
  TakeFailures();
  TEH[wData]->SetText(std::string(static_cast<std::size_t>(kTextCapacity) - 2, 'a'));
  SetSelect(GetTextLength(wData), GetTextLength(wData), TEH[wData]);
  EXPECT_EQ(PrintBehind(wData, "bc"), 1);
  responder.ExpectAlert(kFull);
  EXPECT_EQ(PrintBehind(wData, "d"), 0);
  EXPECT_EQ(TextInsert("d", 1, TEH[wData]), 0);   // told once
  EXPECT_EQ(GetTextLength(wData), kTextCapacity);
  EXPECT_EQ(TakeFailures().size(), 1u);
  // A selection the insertion replaces makes room.
  SetSelect(0, 1, TEH[wData]);
  EXPECT_EQ(TextInsert("e", 1, TEH[wData]), 1);
  SetSelect(GetTextLength(wData), GetTextLength(wData), TEH[wData]);
  responder.ExpectAlert(kFull);   // full again: told again
  EXPECT_EQ(Print(wData, "f"), 0);
  EXPECT_EQ(GetTextChar(wData, 0), 'e');
  TakeFailures();
}

TEST_F(TextLayer, PrintActivatesButPrintBehindDoesNot) {
  Print(wData, "front");
  EXPECT_EQ(Nw, wData);
  PrintBehind(wTrace, "behind");
  EXPECT_EQ(Nw, wData);
  Println(wTrace, "a");
  PrintBehindln(wTrace, "b");
  EXPECT_EQ(WindowText(wTrace), "behinda\rb\r");
  EXPECT_EQ(Nw, wTrace);
}

TEST_F(TextLayer, SelectionAndWindowRefusals) {
  Print(wData, "hello");
  SelectBehind(-5, 99, TEH[wData]);   // clamped: the whole text
  int32_t a = 0, b = 0;
  ASSERT_EQ(TextGetSelection(&a, &b, TEH[wData]), 1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(TextGetSelection(&a, &b, nullptr), 0);
  EXPECT_EQ(GetTextLength(wGraphic), 0);
  EXPECT_EQ(TextDelete(wGraphic), 0);
  EXPECT_EQ(TextDelete(-1), 0);
  EXPECT_EQ(LineStartPos(0, 0, wData), 0);
}

TEST_F(TextLayer, LineStartPosCountsFromTheFirstVisibleLine) {
  TEH[wData]->SetText("ab\rcd\ref");
  EXPECT_EQ(LinesInText(wData), 3);
  EXPECT_EQ(LineStartPos(1, 0, wData), 3);
  EXPECT_EQ(LineStartPos(2, 0, wData), 6);
  TextScroll(0, -LineHeight(wData), TEH[wData]);   // one line scrolled out of view
  EXPECT_EQ(LineStartPos(2, 1, wData), 6);
  EXPECT_EQ(LineStartPos(-3, 0, wData), 0);
  EXPECT_EQ(LineStartPos(1, 0, wGraphic), 0);
}

TEST_F(TextLayer, ReformatSetsTheTypingStyleUnlessColourIsOff) {
  EXPECT_EQ(Reformat(wData, -1, 14, 1, 0x0000FF, 1, 0), 1);
  Print(wData, "blue");
  EXPECT_EQ(TEH[wData]->StyleAt(0).size, 14);
  EXPECT_EQ(TEH[wData]->StyleAt(0).color, (plat::RGBColor{0, 0, 0xFFFF}));
  EXPECT_EQ(CurrentColor[wData], (plat::RGBColor{0, 0, 0xFFFF}));
  UseTextColor = 0;
  EXPECT_EQ(Reformat(wData, -1, 24, -1, None, 0, 0), 1);   // nothing changes, not even the size
  Print(wData, "!");
  EXPECT_EQ(TEH[wData]->StyleAt(4).size, 14);
  EXPECT_EQ(Reformat(wGraphic, -1, 24, -1, None, 0, 1), 0);
  EXPECT_EQ(Reformat(40, -1, 24, -1, None, 0, 1), 0);
  Beta = 1;
  responder.ExpectAlert("Err. Reformat(). ");
  EXPECT_EQ(Reformat(wGraphic, -1, 24, -1, None, 0, 1), 0);
  responder.ExpectAlert("Err. TextDelete(). Incorrect w");
  EXPECT_EQ(TextDelete(wGraphic), 0);
  Beta = 0;
}

TEST_F(TextLayer, CutAndPasteGoThroughTheClipboard) {
  Print(wData, "one two");
  SetSelect(0, 4, TEH[wData]);
  TextCut(wData);
  std::string clip;
  ASSERT_TRUE(plat::GetClipboard(plat::kTextFlavor, &clip));
  EXPECT_EQ(clip, "one ");
  EXPECT_EQ(plat::DialogScrap(), "one ");   // the dialog fields follow
  SetSelect(3, 3, TEH[wData]);
  TextPaste(wData);
  EXPECT_EQ(WindowText(wData), "twoone ");
  Handle h = nullptr;
  EXPECT_EQ(CCUGetScrap(&h, plat::kTextFlavor, nullptr), 4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, 4), "one ");
  MyDisposeHandle(&h);
  CCUZeroScrap();
  EXPECT_EQ(CCUGetScrap(nullptr, plat::kTextFlavor, nullptr), 0);
}

}  // namespace
