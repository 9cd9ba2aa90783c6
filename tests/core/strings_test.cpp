/*
 * Exercises the string layer: handles, handle tables, fixed buffers, length-prefixed strings,
 * character tests and cursors, then the string list, a shift inside an integer array and the
 * cutting of file names. The tests check the return value together with the text left behind,
 * since many of these calls cut or empty their output and still report success. Accented literals
 * mostly pass through MR into the one-byte encoding of the program's text, and U8 turns results
 * back for comparison.
 */
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/dialog_items.h"
#include "core/file_name_length.h"
#include "core/int_arrays.h"
#include "core/lexical.h"
#include "core/memory.h"
#include "core/string_list.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/dialogs.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

using Strings = QmTest;

// The copy makes the block because h starts null. EXPECT is used since ASSERT can't return from a
// function with a value, so after a failure the test goes on with whatever h holds.
CStringHandle Make(const std::string& s) {
  CStringHandle h = nullptr;
  EXPECT_EQ(MystrcpyStringToHandle(&h, s.c_str()), OK);
  return h;
}

TEST_F(Strings, MatchComparesWholePatterns) {
  // With caseFlag 1 the case must agree; with 0 unaccented letters match in either case. n has to
  // be the full length of t, while s may run on beyond it.
  struct Case {
    int caseFlag;
    const char* s;
    const char* t;
    int n;
    int result;
  };
  const Case cases[] = {
      {1, "-gr.Bach", "-gr", 3, 1},         // the prefix without its point
      {1, "-gr.Bach", "-gr.", 3, 0},        // t is not 3 long
      {1, "-gr.Bach", "-gr.", 4, 1},
      {0, "comment: a b", "COMMENT:", 8, 1},
      {1, "comment: a b", "COMMENT:", 8, 0},
      {0, "COMMENT: a b", "comment:", 8, 1},
      {1, "-gr", "-gr.", 4, 0},             // s shorter than t
      {1, "abc", "", 0, 1},
      {0, "ÉTÉ", "été", 3, 0},              // accented letters keep their case
  };
  for (const Case& c : cases) {
    // MR makes each accented letter one byte, so "été" is 3 long as its case says; in UTF-8 it
    // would be 5.
    CStringHandle s = Make(MR(c.s));
    CStringHandle t = Make(MR(c.t));
    EXPECT_EQ(Match(c.caseFlag, s, t, c.n), c.result) << c.s << " / " << c.t << " / " << c.n;
    MyDisposeHandle(&s);
    MyDisposeHandle(&t);
  }
  // Null handles don't match even for n = 0, unlike an empty t.
  EXPECT_EQ(Match(1, nullptr, nullptr, 0), 0);
}

TEST_F(Strings, MeasuresStayInsideTheBlock) {
  // A block without a terminator: the length stops at the block's size - 1.
  CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(4));
  std::memcpy(*h, "abcd", 4);
  EXPECT_EQ(MyHandleLen(h), 3);
  EXPECT_EQ(MyHandleLen(nullptr), 0);
  // The fourth byte is left out as the terminator's place, so the block reads as "abc" and differs
  // from "abcd".
  EXPECT_EQ(Mystrcmp(h, "abc"), 0);
  EXPECT_EQ(Mystrcmp(h, "abcd"), 1);
  EXPECT_EQ(Mystrcmp(nullptr, ""), 1);
  CStringHandle same = Make("abc");
  CStringHandle other = Make("abd");
  EXPECT_EQ(MyHandlecmp(h, same), 0);
  EXPECT_EQ(MyHandlecmp(h, other), 1);
  // A null handle gives 0 here, the same as equal texts, whereas Mystrcmp gives 1 for null.
  EXPECT_EQ(MyHandlecmp(h, nullptr), 0);

  char out[8];
  EXPECT_EQ(MystrcpyHandleToString(3, 1, out, other), 1);   // at most n - 1 characters
  EXPECT_STREQ(out, "bd");
  EXPECT_EQ(MystrcpyHandleToString(8, 9, out, other), 1);   // offset past the text
  EXPECT_STREQ(out, "");
  EXPECT_EQ(MystrcpyHandleToString(8, 0, out, nullptr), 1);
  EXPECT_STREQ(out, "");
}

TEST_F(Strings, CopiesBetweenHandles) {
  CStringHandle src = Make("hello world");
  CStringHandle dst = nullptr;
  EXPECT_EQ(MystrcpyHandleToHandle(6, &dst, src), OK);   // made when null
  EXPECT_STREQ(*dst, "world");
  EXPECT_EQ(MystrcpyHandleToHandle(0, &dst, src), OK);   // grown when smaller
  EXPECT_STREQ(*dst, "hello world");
  CStringHandle empty = Make("");
  EXPECT_EQ(MystrcpyHandleToHandle(0, &dst, empty), OK);
  EXPECT_STREQ(*dst, "");
  EXPECT_EQ(MystrcpyHandleToHandle(0, &dst, src), OK);
  EXPECT_EQ(MystrcpyHandleToHandle(0, &dst, nullptr), OK);   // a null source empties
  EXPECT_STREQ(*dst, "");

  // The destination is null, so the copy has to allocate; when that fails it returns ABORT and
  // leaves the handle null.
  plat::FailNextAllocations(1);
  CStringHandle none = nullptr;
  responder.ExpectAlert("");   // the memory layer tells the user
  EXPECT_EQ(MystrcpyHandleToHandle(0, &none, src), ABORT);
  EXPECT_EQ(none, nullptr);
}

TEST_F(Strings, TablesAndFixedBuffers) {
  CStringTable table = GiveSpaceFor<CStringHandle>(2);
  (*table)[0] = reinterpret_cast<CStringHandle>(GiveSpace(4));
  (*table)[1] = nullptr;
  // Unlike a copy between handles, a copy into a table doesn't grow the entry: 4 bytes take "abc"
  // and the terminator.
  EXPECT_EQ(MystrcpyStringToTable(table, 0, "abcdef"), 1);   // cut to the entry's size - 1
  EXPECT_STREQ(*(*table)[0], "abc");
  EXPECT_EQ(MystrcpyStringToTable(table, 1, "x"), 0);        // no entry
  EXPECT_EQ(MystrcpyStringToTable(table, 2, "x"), 0);        // beyond the table
  EXPECT_EQ(MystrcpyStringToTable(nullptr, 0, "x"), 0);
  char out[3];
  EXPECT_EQ(MystrcpyTableToString(3, out, table, 0), 1);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(MystrcpyTableToString(3, out, table, -1), 0);

  char text[] = "  \t a b \r ";
  // Strip removes returns at both ends too, though MySpace doesn't count them as blanks; the blank
  // inside stays.
  Strip(text);
  EXPECT_STREQ(text, "a b");
  char blanks[] = " \t\r\n ";
  Strip(blanks);
  EXPECT_STREQ(blanks, "");
  CStringHandle h = Make("  x  ");
  StripHandle(h);
  EXPECT_STREQ(*h, "x");

  // Length-prefixed strings.
  char p[300];
  std::memset(p, 'y', 299);
  p[299] = '\0';
  const unsigned char* ps = in_place_c2pstr(p);
  // The length byte can't exceed 255, so only 255 of the 299 characters count.
  EXPECT_EQ(ps[0], 255);
  char c[8];
  const unsigned char tabbed[] = {5, 'a', '\t', 'b', 0xCA, 'c'};
  // The limit counts characters without the terminator, so 7 fills the 8 bytes of c, and 2 gives
  // "a " below. Tabs and 0xCA become plain spaces.
  MyPtoCstr(7, tabbed, c);
  EXPECT_STREQ(c, "a b c");
  MyPtoCstr(2, tabbed, c);
  EXPECT_STREQ(c, "a ");
  unsigned char copy[8];
  CopyPString(tabbed, copy);
  EXPECT_EQ(Pstrcmp(copy, tabbed), 0);
  copy[1] = 'z';
  // A difference gives -1 here, but 1 from Mystrcmp and MyHandlecmp, so compare such results with
  // 0.
  EXPECT_EQ(Pstrcmp(copy, tabbed), -1);
}

TEST_F(Strings, GetTextHandleTakesTheStrippedText) {
  Print(wData, "  item one\r");
  CStringHandle h = nullptr;
  EXPECT_EQ(GetTextHandle(&h, wData), OK);
  EXPECT_STREQ(*h, "item one");
  // 0 means no text was taken: first for the graphic window, then for 39, one past the last window
  // index.
  EXPECT_EQ(GetTextHandle(&h, wGraphic), 0);
  EXPECT_EQ(GetTextHandle(&h, 39), 0);
}

TEST_F(Strings, CharactersAndCursors) {
  EXPECT_EQ(MySpace(' '), 1);
  EXPECT_EQ(MySpace('\t'), 1);
  EXPECT_EQ(MySpace('\xCA'), 1);
  EXPECT_EQ(MySpace('\x10'), 1);
  EXPECT_EQ(MySpace('\r'), 0);
  EXPECT_EQ(MySpace('\n'), 0);
  EXPECT_EQ(MySpace('\0'), 0);
  EXPECT_EQ(UpperCase('q'), 'Q');
  EXPECT_EQ(UpperCase('\x8E'), '\x8E');   // é stays
  // Where char is signed, a plain conversion of this byte would give -1.
  EXPECT_EQ(ByteToInt('\xFF'), 255);
  char s[] = "abc é";
  UpperCaseString(s);
  EXPECT_STREQ(s, "ABC é");

  const std::string line = MR(" \xC2\xA0x\r y");   // a blank, a non-breaking space, x
  const char* cursor = line.c_str();
  EXPECT_EQ(NextChar(&cursor), 'x');
  // NextChar leaves the cursor on the character it returns, so the caller steps over it before
  // asking for the next.
  ++cursor;
  EXPECT_EQ(NextChar(&cursor), '\r');   // a return stops it
  const char* arg = "C4 [remark]";
  EXPECT_EQ(GetEnd(&arg), '[');
  EXPECT_STREQ(arg, "[remark]");
  EXPECT_EQ(CheckEnd('\0'), 1);
  EXPECT_EQ(CheckEnd('a'), 0);

  CStringHandle text = Make("do re mi re");
  int32_t end = 0;
  EXPECT_EQ(FindPattern(text, "re", &end), 3);
  // The end is the offset just past the first match: "re" fills 3 and 4. An empty pattern is not
  // found, though Match accepts one.
  EXPECT_EQ(end, 5);
  EXPECT_EQ(FindPattern(text, "fa", &end), -1);
  EXPECT_EQ(FindPattern(text, "", &end), -1);
}

TEST_F(Strings, ExpectNamesWhatWasFound) {
  Expect(')', "f(x", ' ');
  Expect(')', "f(x", ';');
  Expect(')', "f(x", '\x8E');
  Expect(')', "f(x", '\0');
  // Each call adds its own line to the Trace window, so one reading checks all four in order. Byte
  // 0x8E is the 142 shown.
  EXPECT_EQ(U8(WindowText(wTrace)),
            "Expecting ‘)’ after ‘f(x’. Found a space instead.\r"
            "Expecting ‘)’ after ‘f(x’. Found ‘;’ instead.\r"
            "Expecting ‘)’ after ‘f(x’. Found ‘é’ (ASCII 142) instead.\r"
            "Expecting ‘)’ after ‘f(x’. Found ‘’ (ASCII 0) instead.\r");
}

TEST_F(Strings, StringListGrowsByHalf) {
  EXPECT_EQ(MemberStringList("a"), 0);
  EXPECT_EQ(AppendStringList(""), OK);   // not added
  EXPECT_EQ(NrStrings, 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(AppendStringList(("+sc." + std::to_string(i)).c_str()), OK);
  EXPECT_EQ(NrStrings, 12);
  // The last growth went from 10 slots to 10 + 5 = 15, enough for the 12 strings.
  EXPECT_EQ(SizeStringList, 15);
  EXPECT_EQ(MemberStringList("+sc.11"), 1);
  EXPECT_EQ(MemberStringList("+sc.1"), 1);
  // "+sc.1" is in the list, so a comparison by prefix would wrongly find this one.
  EXPECT_EQ(MemberStringList("+sc.12"), 0);
  EXPECT_EQ((*p_StringList)[14], nullptr);   // new slots empty
}

TEST_F(Strings, MoveDownClosesAGap) {
  Hdl<int32_t> a = GiveSpaceFor<int32_t>(8);
  for (int32_t i = 0; i < 8; ++i) (*a)[i] = i;
  // The block runs from j to k + 1, which is why k = 5 takes element 6 along. Afterwards j is one
  // past the old block, and k has moved down by the gap: 5 - (4 - 2) = 3.
  int32_t j = 4, k = 5;   // elements 4..6 go to 2
  EXPECT_EQ(MoveDown(a, 2, &j, &k), OK);
  EXPECT_EQ((*a)[2], 4);
  EXPECT_EQ((*a)[3], 5);
  EXPECT_EQ((*a)[4], 6);
  EXPECT_EQ(j, 7);
  EXPECT_EQ(k, 3);   // old element 5 is now at 3
  // The first call changed both j and k, so they are set again.
  j = 4;
  k = 7;   // element 8 is past the end
  EXPECT_EQ(MoveDown(a, 2, &j, &k), ABORT);
}

TEST_F(Strings, TooLongFileNamesAreCutInTheirField) {
  char name[64] = "short.qmgr";
  EXPECT_EQ(TooLongFileName(name, nullptr, wFindReplace, 2), 0);
  EXPECT_STREQ(name, "short.qmgr");
  std::strcpy(name, std::string(40, 'n').c_str());
  const std::string cut = std::string(30, 'n') + "…";
  responder.ExpectAlert("File name is too long. Truncating to ‘" + cut + "’");
  EXPECT_EQ(TooLongFileName(name, nullptr, wFindReplace, 2), 1);
  EXPECT_EQ(U8(name), cut);
  // The ellipsis is one byte in the program's encoding: 30 + 1 = 31.
  EXPECT_EQ(std::strlen(name), 31u);
  // The dialog's field receives the same cut name as the buffer, so the two agree.
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wFindReplace], 2)), cut);
}

}  // namespace
