/*
 * Checks searching and replacing in the text of the data window. A test loads a text with a caret,
 * sets the search strings and flags, then calls GetNextOccurrence, which selects the match it
 * finds so that the next call goes on from there. FindReplace goes through the matches and reports
 * a count in the message window. Questions and alerts are answered by the responder, so the
 * answers must be queued before the call that raises them.
 */
#include <cstring>
#include <string>

#include "core/dialog_items.h"
#include "core/find_replace.h"
#include "core/special_chars.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/dialogs.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

class FindAndReplace : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TargetWindow = wData;
  }
  // The text is converted to Mac Roman first, so the offsets count one byte per character,
  // accented letters included.
  void Text(const std::string& t, int32_t caret = 0) {
    TEH[wData]->SetText(MR(t));
    SelectBehind(caret, caret, TEH[wData]);
  }
  // Both strings are set each time, so a replacement left by an earlier call cannot linger. The
  // copies are unchecked: arguments must fit the global buffers.
  void Find(const char* s, const char* replace = "") {
    std::strcpy(FindString, s);
    std::strcpy(ReplaceString, replace);
  }
  // The offsets of every occurrence found from the caret, without wrapping round.
  std::string Occurrences() {
    std::string found;
    // Starting at 1 means the search counts as having already gone round, so the end of the text
    // ends the loop instead of raising the question about continuing.
    int wrapped = 1;
    while (GetNextOccurrence(&wrapped) == 1) {
      int32_t a = 0, b = 0;
      TextGetSelection(&a, &b, TEH[wData]);
      found += std::to_string(a) + "-" + std::to_string(b) + " ";
    }
    return found;
  }
};

TEST_F(FindAndReplace, WholeWordsAndCase) {
  ScriptExecOn = 1;   // the end of the document is then not alerted
  struct Case {
    const char* text;
    const char* find;
    int ignoreCase, matchWords;
    const char* found;
  };
  // Offsets are start-end pairs. In "do,do_(do)" the underscore does not count as part of a word,
  // so the match at 3-5 stands even with whole words asked for.
  const Case cases[] = {
      // Not inside a longer word, neither at its start nor at its end; between blanks and
      // at the very start of the text.
      {"do dodo redo do", "do", 1, 1, "0-2 13-15 "},
      {"do dodo redo do", "do", 1, 0, "0-2 3-5 5-7 10-12 13-15 "},
      {"do,do_(do)", "do", 1, 1, "0-2 3-5 7-9 "},
      {"dé do", "d", 1, 1, ""},   // an accented letter is part of the word
      {"Bach bach", "Bach", 0, 0, "0-4 "},
      {"Bach bach", "bach", 0, 0, "5-9 "},
      {"Bach bach", "BACH", 1, 0, "0-4 5-9 "},
  };
  for (const Case& c : cases) {
    Text(c.text);
    Find(c.find);
    IgnoreCase = c.ignoreCase;
    MatchWords = c.matchWords;
    EXPECT_EQ(Occurrences(), c.found) << c.text << " / " << c.find;
  }
}

TEST_F(FindAndReplace, EndOfDocumentAndWrapping) {
  // From caret 3 the first match is 6-8. The next search meets the end, asks, restarts at the top
  // and finds 0-2, setting wrapped to 1. With wrapped still 1, the end then gives an alert instead
  // of a question.
  Text("la si la", 3);
  Find("la");
  int wrapped = 0;
  EXPECT_EQ(GetNextOccurrence(&wrapped), 1);
  EXPECT_EQ(wrapped, 0);
  responder.ExpectQuestion("Continue search from beginning", 2);   // Yes
  EXPECT_EQ(GetNextOccurrence(&wrapped), 1);
  EXPECT_EQ(wrapped, 1);
  int32_t a = 0, b = 0;
  TextGetSelection(&a, &b, TEH[wData]);
  EXPECT_EQ(a, 0);
  SelectBehind(8, 8, TEH[wData]);
  responder.ExpectAlert("End of document reached");
  EXPECT_EQ(GetNextOccurrence(&wrapped), ABORT);

  // The caret is still at the end, so clearing the flag is enough to bring the question back.
  wrapped = 0;
  responder.ExpectQuestion("Continue search from beginning", 1);   // No, the default
  EXPECT_EQ(GetNextOccurrence(&wrapped), ABORT);

  Find("");
  EXPECT_EQ(GetNextOccurrence(&wrapped), ABORT);
  Find("la");
  TargetWindow = wGraphic;
  EXPECT_EQ(GetNextOccurrence(&wrapped), ABORT);
}

TEST_F(FindAndReplace, ReplaceAll) {
  // The replacement is longer than the match, so later offsets shift by one each time. "ab" stays
  // because whole words are asked for.
  Text("a b a ab");
  Find("a", "xy");
  MatchWords = 1;
  Dirty[wData] = 0;
  responder.ExpectAlert("End of document reached");
  EXPECT_EQ(FindReplace(1), 1);
  EXPECT_EQ(WindowText(wData), "xy b xy ab");
  EXPECT_EQ(Dirty[wData], 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "2 occurrence(s) found…");
}

TEST_F(FindAndReplace, ReplaceOneByOne) {
  // The answers are used in order on the matches at 0, 6 and 12: replaced, skipped, stopped. The
  // message counts the one replacement, not the three matches offered.
  Text("do re do re do");
  Find("do", "ut");
  plat::Reply skip, replace, stop;
  skip.item = 1;
  replace.item = 2;
  stop.item = 3;
  responder.Expect(plat::PromptKind::Question, "", replace);
  responder.Expect(plat::PromptKind::Question, "", skip);
  responder.Expect(plat::PromptKind::Question, "", stop);
  EXPECT_EQ(FindReplace(0), 1);
  EXPECT_EQ(WindowText(wData), "ut re do re do");
  EXPECT_EQ(Finding, 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "1 occurrence(s) found…");
}

TEST_F(FindAndReplace, TheDialogFieldsAreTakenAsTyped) {
  plat::WindowRecord* d = gpDialogs[wFindReplace];
  plat::SetDialogItemText(d, 2, " la^t");   // blanks around the string are searched for
  plat::SetDialogItemText(d, 3, "si ");
  // Both flags start opposite to the values expected, so the checks prove that the call changed
  // them.
  Dirty[wFindReplace] = 1;
  Finding = 0;
  EXPECT_EQ(GetFindReplace(), 1);
  EXPECT_STREQ(FindString, " la\t");
  EXPECT_STREQ(ReplaceString, "si ");
  EXPECT_EQ(Finding, 1);
  EXPECT_EQ(Dirty[wFindReplace], 0);

  // Now the other way, from the globals to the dialog. The two flags differ, so swapped check
  // boxes 8 and 9 would show.
  std::strcpy(FindString, "do");
  std::strcpy(ReplaceString, "");
  IgnoreCase = 0;
  MatchWords = 1;
  EXPECT_EQ(SetFindReplace(), 1);
  EXPECT_EQ(plat::GetDialogItemText(d, 2), "do");
  EXPECT_EQ(plat::GetDialogItemText(d, 3), "");
  EXPECT_EQ(GetCtrlValue(wFindReplace, 8), 0);
  EXPECT_EQ(GetCtrlValue(wFindReplace, 9), 1);
}

TEST_F(FindAndReplace, Escapes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"a^tb", "a\tb"}, {"x^ny", "x\xC2\ry"}, {"p^rq^pz", "p\rq\rz"}, {"end\rrest", "end"},
                        {"^x^", "^x^"}};
  for (const Case& c : cases) {
    // The conversion rewrites its argument in place, so each case needs a writable copy. A real CR
    // cuts the string, while an unknown escape or a lone final caret stays as typed.
    char s[32];
    std::strcpy(s, c.in);
    EXPECT_EQ(ConvertSpecialChars(s), 1);
    EXPECT_STREQ(s, c.out) << c.in;
  }
}

}  // namespace
