/*
 * Drives the editing layer the way a user does and reads back the text, the selection and the undo
 * state. A test puts a text and a selection in a window, sends characters through TypeChar or
 * calls a caret command, then compares offsets. The layer works on globals such as the active
 * window, the undo record and the token switches, so the order of calls within a test matters:
 * later expectations build on the text and caret that earlier keys left.
 */
#include <cstring>
#include <string>

#include "app/window_activation.h"
#include "core/caret_moves.h"
#include "core/clicked_word.h"
#include "core/display_settings.h"
#include "core/keyboard_tokens.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "platform/clipboard.h"
#include "tests/support/qm_test.h"

namespace {

class Typing : public QmTest {
 protected:
  // The window is activated first because TypeChar takes no window and works on Nw. Offsets a and
  // b count a character such as ¬ as one.
  void In(int w, const std::string& text, int32_t a, int32_t b) {
    QMActivateWindow(-10, w);
    TEH[w]->SetText(MR(text));
    SelectBehind(a, b, TEH[w]);
  }
  std::string Selected(int w) {
    int32_t a = 0, b = 0;
    TextGetSelection(&a, &b, TEH[w]);
    return std::to_string(a) + "-" + std::to_string(b);
  }
  void Type(const std::string& keys) {
    for (char c : keys) TypeChar(c, 0);
  }
};

// After the cut x goes in at 3 and the caret stands at 4. The undo record still describes the cut,
// at 3; y then opens a typing record at 4, and z extends it without moving its start.
TEST_F(Typing, TypingOverASelectionCutsIt) {
  In(wData, "do re mi", 3, 5);
  TypeChar('x', 0);
  EXPECT_EQ(WindowText(wData), "do x mi");
  std::string clip;
  ASSERT_TRUE(plat::GetClipboard(plat::kTextFlavor, &clip));
  EXPECT_EQ(clip, "re");
  EXPECT_EQ(LastAction, kCut);
  EXPECT_EQ(UndoWindow, wData);
  EXPECT_EQ(UndoPos, 3);
  EXPECT_EQ(Dirty[wData], 1);
  EXPECT_EQ(LastEditWindow, wData);
  TypeChar('y', 0);   // the typing after the cut is a record of its own
  EXPECT_EQ(LastAction, kTyping);
  EXPECT_EQ(UndoPos, 4);
  TypeChar('z', 0);   // and goes on
  EXPECT_EQ(UndoPos, 4);
  In(wGrammar, "", 0, 0);
  TypeChar('z', 0);
  EXPECT_EQ(LastAction, kTyping);
  EXPECT_EQ(UndoWindow, wGrammar);
}

TEST_F(Typing, ContinuationAndRefusals) {
  In(wGrammar, "a", 1, 1);
  TypeChar('\xC2', 0);   // '¬' starts a continuation line
  EXPECT_EQ(U8(WindowText(wGrammar)), "a¬\r");
  // Without an active window the key is refused with ABORT, not with 0.
  Nw = -1;
  EXPECT_EQ(TypeChar('a', 0), ABORT);
  Nw = wRandomSequence;   // a dialog with fields is marked changed
  Dirty[wRandomSequence] = 0;
  EXPECT_EQ(TypeChar('1', 0), 1);
  EXPECT_EQ(Dirty[wRandomSequence], 1);
}

// The selection 0-7 is the whole text, so a backspace would empty the document. Cancelling returns
// 0 and keeps the text; refusing to save returns 1 and clears the file name along with the text.
TEST_F(Typing, ErasingEverythingStartsANewDocument) {
  In(wGrammar, "S --> A", 0, 7);
  std::strcpy(FileName[wGrammar], "-gr.Bach");
  Dirty[wGrammar] = 1;
  responder.ExpectQuestion("Save changes for “-gr.Bach”", 3);   // cancel
  EXPECT_EQ(TypeChar(8, 0), 0);
  EXPECT_EQ(WindowText(wGrammar), "S --> A");
  responder.ExpectQuestion("Save changes for “-gr.Bach”", 2);   // no
  EXPECT_EQ(TypeChar(8, 0), 1);
  EXPECT_EQ(WindowText(wGrammar), "");
  EXPECT_STREQ(FileName[wGrammar], "");
}

TEST_F(Typing, TokenMode) {
  In(wData, "", 0, 0);
  Token = 1;
  SplitTimeObjects = 1;
  (*(*p_Token)[Key(26 + 2, KeyboardType)])[0] = '-';   // 'c' types "-"
  Type("cQ");   // QWERTY: Q types the token of A
  EXPECT_EQ(WindowText(wData), "- A ");
  Type("B");    // its token is the letter itself: a variable name begins
  EXPECT_EQ(VariableOn, 1);
  // Inside a variable name c goes in as a letter instead of as its token, until the blank ends the
  // name.
  Type("cd ");
  EXPECT_EQ(VariableOn, 0);
  EXPECT_EQ(SpaceOn, 1);
  EXPECT_EQ(WindowText(wData), "- A Bcd ");
  Type("c");
  EXPECT_EQ(SpaceOn, 0);
  EXPECT_EQ(WindowText(wData), "- A Bcd - ");
  // Capitals count from 0 and small letters from 26, so type 1 sends A (0) to Q (16) and w (48) to
  // z (51).
  EXPECT_EQ(Key(0, 1), 16);
  EXPECT_EQ(Key(48, 1), 51);
  EXPECT_EQ(Key(0, 0), 0);
}

// In this text the returns stand at 5, 6, 10 and 13; mi starts at 7, fa at 11 and sol at 14.
TEST_F(Typing, CaretMoves) {
  In(wData, "do re\r\rmi¬\rfa\rsol", 0, 0);
  MoveWord(wData, 1, 0, 1);
  EXPECT_EQ(Selected(wData), "3-3");
  MoveWord(wData, 1, 1, 1);   // extending from the start, past the returns
  EXPECT_EQ(Selected(wData), "3-7");
  SelectBehind(5, 5, TEH[wData]);
  MoveWord(wData, -1, 0, 1);
  EXPECT_EQ(Selected(wData), "3-3");
  MoveWord(wData, -1, 0, 0);
  EXPECT_EQ(Selected(wData), "2-2");

  SelectBehind(1, 1, TEH[wData]);
  MoveParagraph(wData, 1, 0);   // past the empty line
  EXPECT_EQ(Selected(wData), "7-7");
  MoveParagraph(wData, 1, 0);   // the continued line counts as one
  EXPECT_EQ(Selected(wData), "14-14");
  MoveParagraph(wData, -1, 0);
  EXPECT_EQ(Selected(wData), "7-7");
  MoveParagraph(wData, -1, 0);
  EXPECT_EQ(Selected(wData), "0-0");

  // From inside the line that spans 7 to 10, MoveLine goes to its start, then to its end just
  // before the return.
  SelectBehind(9, 9, TEH[wData]);
  MoveLine(wData, -1, 0);
  EXPECT_EQ(Selected(wData), "7-7");
  MoveLine(wData, 1, 0);
  EXPECT_EQ(Selected(wData), "10-10");

  SelectBehind(0, 0, TEH[wData]);
  EXPECT_EQ(DoArrowKey(wData, 12, 0, 0), 1);
  int32_t a = 0, b = 0;
  TextGetSelection(&a, &b, TEH[wData]);
  EXPECT_GT(a, 0);
  EXPECT_EQ(DoArrowKey(wData, 13, 0, 0), 0);
  EXPECT_EQ(MoveWord(wGraphic, 1, 0, 0), 0);
}

TEST_F(Typing, SelectSomethingTakesWholeLines) {
  In(wStartString, "S\r  A B\rC\r", 4, 5);
  EXPECT_EQ(SelectSomething(wStartString), 1);
  EXPECT_EQ(Selected(wStartString), "4-7");   // the line, past its leading blanks
  In(wStartString, "S\r\rC\r", 2, 2);
  EXPECT_EQ(SelectSomething(wStartString), 0);   // an empty line
  EXPECT_EQ(SelectSomething(wData), 1);
  EXPECT_EQ(SelectSomething(wGraphic), 0);
}

TEST_F(Typing, ClickedWordAndRemark) {
  char word[kClickedWordSize];
  // The opening parenthesis belongs to the word, hence 2-8; the argument after it does not.
  In(wGrammar, "x _chan(3) y", 4, 4);
  EXPECT_EQ(GetClickedWord(wGrammar, word), 1);
  EXPECT_STREQ(word, "_chan(");
  EXPECT_EQ(Selected(wGrammar), "2-8");
  // A click between two quotes takes the whole quoted text, blanks included, without the quotes.
  In(wGrammar, "say \"hello world\" now\r\"x", 8, 8);
  EXPECT_EQ(GetClickedWord(wGrammar, word), 1);
  EXPECT_STREQ(word, "hello world");
  In(wGrammar, "a  b", 2, 2);
  EXPECT_EQ(GetClickedWord(wGrammar, word), 0);
  EXPECT_EQ(ShowHelpOnText(wGrammar), 0);

  CStringHandle text = nullptr;
  MystrcpyStringToHandle(&text, "A B [first remark] [second]");
  char remark[kRemarkSize];
  GetInitialRemark(text, remark);
  EXPECT_STREQ(remark, "first remark");
  MystrcpyStringToHandle(&text, "no remark");
  GetInitialRemark(text, remark);
  EXPECT_STREQ(remark, "");
}

}  // namespace
