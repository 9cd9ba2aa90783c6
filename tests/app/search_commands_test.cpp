// The Search menu's find commands and Balance selection.

#include <string>

#include "app/commands.h"
#include "app/search_commands.h"
#include "app/window_activation.h"
#include "core/find_replace.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

constexpr int kFindField = 2, kReplaceField = 3;

class SearchCommands : public QmTest {
 protected:
  static std::string Data() { return U8(WindowText(wData)); }
  static void Text(const std::string& utf8, int32_t start, int32_t end) {
    TEH[wData]->SetText(MR(utf8));
    SetSelect(start, end, TEH[wData]);
    QMActivateWindow(-10, wData);
  }
  static plat::DialogPtr Find() { return gpDialogs[wFindReplace]; }
  static std::string Field(int item) { return U8(plat::GetDialogItemText(Find(), item)); }
  static std::string Selected() {
    int32_t start = 0, end = 0;
    TextGetSelection(&start, &end, TEH[wData]);
    return Data().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  }
};

// The find and replace strings as typed, with the escapes for returns and tabs: the
// strings the dialog's buttons search and replace with.
TEST_F(SearchCommands, FindAndReplaceWithSpecialCharacters) {
  const struct {
    const char* what;
    const char* find;
    const char* replace;
    const char* text;
    const char* replaced;
    const char* message;
  } cases[] = {
      {"returns made tabs", "^p", "^t", "a\rb\rc", "a\tb\tc", "2 occurrence(s) found…"},
      {"^r is a return too", "b^r", "B", "a\rb\rc", "a\rBc", "1 occurrence(s) found…"},
      {"a continuation line joined", "^n", " ", "a ¬\rb", "a  b", "1 occurrence(s) found…"},
      {"a caret that escapes nothing stays", "^x", "y", "^x^", "y^", "1 occurrence(s) found…"},
      {"case ignored by default", "C4", "D4", "c4 C4", "D4 D4", "2 occurrence(s) found…"},
  };
  for (const auto& c : cases) {
    Text(c.text, 0, 0);
    ASSERT_EQ(DoCommand(wData, MenuChoiceOf("Find and replace...")), OK);
    EXPECT_EQ(Nw, wFindReplace) << c.what;
    EXPECT_EQ(TargetWindow, wData) << c.what;
    plat::SetDialogItemText(Find(), kFindField, MR(c.find));
    plat::SetDialogItemText(Find(), kReplaceField, MR(c.replace));
    // "Replace all", as the dialog's button does it; from the start of the text, the
    // search ends at its end.
    responder.ExpectAlert("End of document reached");
    GetFindReplace();
    FindReplace(1);
    EXPECT_EQ(Data(), c.replaced) << c.what;
    EXPECT_EQ(U8(WindowText(wMessage)), c.message) << c.what;
    EXPECT_EQ(Nw, wData) << c.what;
  }
  // Searching needs a text.
  responder.ExpectAlert("You can search only text window…");
  EXPECT_EQ(mFind(wGraphic), OK);
}

TEST_F(SearchCommands, EnterAndFindKeepsTheClipboard) {
  for (const bool empty : {false, true}) {
    plat::ClearClipboard();
    if (!empty) plat::PutClipboard(plat::kTextFlavor, "mine");
    Text("C4 D4 E4 D4", 3, 5);
    ASSERT_EQ(DoCommand(wData, MenuChoiceOf("Enter and find")), OK);
    EXPECT_EQ(Field(kFindField), "D4");
    EXPECT_EQ(U8(FindString), "D4");
    EXPECT_EQ(Finding, 1);
    std::string clipboard = "(none)";
    plat::GetClipboard(plat::kTextFlavor, &clipboard);
    EXPECT_EQ(clipboard, empty ? "(none)" : "mine");
    EXPECT_EQ(Selected(), "");   // the caret at the selection's start, where Find again begins
  }
  // Find again then offers each occurrence: skipped, replaced, and at the end of the
  // text the question whether to go on from the start.
  plat::SetDialogItemText(Find(), kReplaceField, "F4");
  GetFindReplace();
  responder.ExpectQuestion("Replace", 1);   // skip the first D4
  responder.ExpectQuestion("Replace", 2);   // replace the second
  responder.ExpectQuestion("Continue search from beginning", 1);   // No
  ASSERT_EQ(DoCommand(wData, MenuChoiceOf("Find again")), OK);
  EXPECT_EQ(Data(), "C4 D4 E4 F4");
  EXPECT_EQ(Nw, wData);
}

TEST_F(SearchCommands, BalanceSelectsTheGroupAroundTheCaret) {
  const struct {
    const char* what;
    const char* text;
    int32_t caret;
    const char* selected;   // null: a beep, the selection left as it was
  } cases[] = {
      {"a parenthesis that is never closed", "a (b c", 3, nullptr},
      {"a parenthesised group inside braces", "{x (a b) y}", 5, "(a b)"},
      {"the braces around it", "{x (a b) y}", 2, "{x (a b) y}"},
      {"a square bracket closed after the group's parenthesis", "(a [b) c]", 2, "(a [b)"},
      {"no brackets: everything but the last character", "a b c", 2, "a b "},
      {"behind a closed group at the top level", "(a b) c", 7, "(a b) "},
      {"an empty text", "", 0, ""},
  };
  for (const auto& c : cases) {
    Text(c.text, c.caret, c.caret);
    const int beeps = plat::BeepCount();
    EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Balance selection")), OK) << c.what;
    EXPECT_EQ(Selected(), c.selected ? c.selected : "") << c.what;
    EXPECT_EQ(plat::BeepCount() - beeps, c.selected ? 0 : 1) << c.what;
  }
  EXPECT_EQ(mBalance(wGraphic), NO);
}

}  // namespace
