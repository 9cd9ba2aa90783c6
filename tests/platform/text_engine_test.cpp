#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text_engine.h"

namespace {

struct FakeClipboard : plat::ClipboardHooks {
  std::string data;
  void PutText(const std::string& t) override { data = t; }
  bool GetText(std::string* t) override {
    *t = data;
    return !data.empty();
  }
};

plat::TextEngine Engine(int width = 600) {
  return plat::TextEngine(plat::LongRect{0, 0, 1000, width}, plat::LongRect{0, 0, 200, width});
}

TEST(TextEngine, InsertDeleteAndSelection) {
  auto te = Engine();
  te.Insert("hello world", 11);
  EXPECT_EQ(te.SelStart(), 11);
  te.SetSelection(6, 11);
  te.Insert("there", 5);
  EXPECT_EQ(te.Text(), "hello there");
  te.SetSelection(20, -3);   // clamped and ordered
  EXPECT_EQ(te.SelStart(), 0);
  EXPECT_EQ(te.SelEnd(), 11);
  te.Delete();
  EXPECT_EQ(te.Length(), 0);
  EXPECT_EQ(te.CharAt(0), '\0');
}

TEST(TextEngine, UndoRestoresAndRedoes) {
  auto te = Engine();
  te.Insert("abc def", 7);
  te.SetSelection(4, 7);
  for (char c : std::string("xyz")) te.Key(c, 0);   // typing gathers into one edit
  EXPECT_EQ(te.Text(), "abc xyz");
  ASSERT_TRUE(te.Undo());
  EXPECT_EQ(te.Text(), "abc def");
  EXPECT_EQ(te.SelStart(), 4);
  EXPECT_EQ(te.SelEnd(), 7);   // the restored text is selected
  ASSERT_TRUE(te.Undo());      // undoing the undo redoes
  EXPECT_EQ(te.Text(), "abc xyz");
  EXPECT_EQ(te.SelEnd(), 7);
  te.SetSelection(7, 7);
  te.Key(8, 0);                // backspace
  EXPECT_EQ(te.Text(), "abc xy");
  ASSERT_TRUE(te.Undo());
  EXPECT_EQ(te.Text(), "abc xyz");
}

TEST(TextEngine, ModificationCountTracksEveryChange) {
  auto te = Engine();
  EXPECT_EQ(te.ModificationCount(), 0u);
  te.Insert("a", 1);
  te.Key('b', 0);
  EXPECT_EQ(te.ModificationCount(), 2u);
  te.ResetModificationCount();
  te.SetSelection(0, 1);
  EXPECT_EQ(te.ModificationCount(), 0u);   // selecting is no change
  te.Undo();
  EXPECT_EQ(te.ModificationCount(), 1u);
}

// What is read off a text is kept by its revision: no reset, no other engine, no
// return to an earlier text gives one seen before.
TEST(TextEngine, RevisionsAreNeverSeenTwice) {
  auto te = Engine();
  auto other = Engine();
  const uint64_t fresh = te.Revision();
  EXPECT_NE(other.Revision(), fresh);
  te.SetSelection(0, 0);
  EXPECT_EQ(te.Revision(), fresh);   // selecting is no change
  te.Insert("a", 1);
  const uint64_t typed = te.Revision();
  EXPECT_NE(typed, fresh);
  te.ResetModificationCount();
  EXPECT_EQ(te.Revision(), typed);
  ASSERT_TRUE(te.Undo());
  EXPECT_NE(te.Revision(), typed);
  EXPECT_NE(te.Revision(), fresh);
  te.SetText("");
  EXPECT_NE(te.Revision(), fresh);
}

TEST(TextEngine, CutCopyPasteThroughTheHooks) {
  auto te = Engine();
  FakeClipboard clip;
  te.SetClipboard(&clip);
  te.Insert("one two", 7);
  te.SetSelection(0, 4);
  te.Cut();
  EXPECT_EQ(clip.data, "one ");
  EXPECT_EQ(te.Text(), "two");
  te.SetSelection(3, 3);
  te.Paste();
  EXPECT_EQ(te.Text(), "twoone ");
  te.SetSelection(0, 3);
  te.Copy();
  EXPECT_EQ(clip.data, "two");
}

TEST(TextEngine, LinesBreakAtReturnsAndWrapAtBlanks) {
  // 10-point text advances 6 pixels a character: 60 pixels hold 10 of them.
  auto te = Engine(60);
  const std::string t = "abc\rhello big world\r\r";
  te.Insert(t.data(), static_cast<int32_t>(t.size()));
  EXPECT_EQ(te.LineCount(), 5);
  EXPECT_EQ(te.LineStart(0), 0);
  EXPECT_EQ(te.LineStart(1), 4);
  EXPECT_EQ(te.LineStart(2), 14);   // "hello big " then "world"
  EXPECT_EQ(te.LineStart(3), 20);
  EXPECT_EQ(te.LineStart(4), 21);
  EXPECT_EQ(te.LineStart(9), te.Length());
  EXPECT_EQ(te.LineOfOffset(15), 2);
  int16_t lh = 0;
  const plat::LongPoint p = te.PointAtOffset(16, &lh);
  EXPECT_EQ(lh, 13);
  EXPECT_EQ(p.v, 26);
  EXPECT_EQ(p.h, 12);
  EXPECT_EQ(te.OffsetAtPoint(p), 16);
  EXPECT_EQ(te.OffsetAtPoint({26, 500}), 19);   // right of the line: its end
  te.Scroll(0, -13);
  EXPECT_EQ(te.OffsetAtPoint({0, 0}), 4);        // scrolled by one line
}

TEST(TextEngine, StyleRunsFollowEdits) {
  auto te = Engine();
  te.Insert("plain", 5);
  plat::TextStyle red;
  red.color = {0xFFFF, 0, 0};
  te.SetStyle(plat::styleColor, red);   // typing style at the insertion point
  te.Insert("RED", 3);
  te.SetSelection(1, 2);
  plat::TextStyle big;
  big.size = 24;
  te.SetStyle(plat::styleSize, big);
  ASSERT_EQ(te.Runs().size(), 4u);
  EXPECT_EQ(te.StyleAt(1).size, 24);
  EXPECT_EQ(te.StyleAt(5).color, red.color);
  EXPECT_EQ(te.StyleAt(4).color, plat::RGBColor{});
  te.SetSelection(0, 8);
  te.Delete();
  EXPECT_EQ(te.Runs().size(), 1u);
  EXPECT_EQ(te.LineCount(), 1);
}

// Edits keep the runs in order and lay out only from the line they touch: after
// every one of many random edits, the runs are ordered and minimal and the lines
// are those of a layout made afresh.
TEST(TextEngine, EditsKeepTheRunsAndLinesOfAFreshLayout) {
  auto te = Engine(90);
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
  const char pieces[][12] = {"ab ", "c", "\r", "de fgh ", "  ", "xyzzy", "\t", "lengthyword"};
  for (int step = 0; step < 400; ++step) {
    const int32_t a = pick(te.Length() + 1), b = a + pick(4);
    te.SetSelection(a, b);
    switch (pick(4)) {
      case 0:
        te.Delete();
        break;
      case 1: {
        plat::TextStyle s;
        s.size = static_cast<int16_t>(9 + pick(3) * 3);
        s.face = static_cast<uint8_t>(pick(2));
        te.SetStyle(plat::styleSize | plat::styleFace, s);
        break;
      }
      default: {
        const char* p = pieces[pick(8)];
        te.Insert(p, static_cast<int32_t>(std::char_traits<char>::length(p)));
      }
    }
    if (pick(3) == 0) continue;  // some edits gather before the lines are asked for
    std::vector<int32_t> lines;
    for (int32_t l = 0; l < te.LineCount(); ++l) lines.push_back(te.LineStart(l));
    const auto& runs = te.Runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().start, 0);
    for (std::size_t i = 1; i < runs.size(); ++i) {
      EXPECT_LT(runs[i - 1].start, runs[i].start) << "step " << step;
      EXPECT_LT(runs[i].start, te.Length()) << "step " << step;
      EXPECT_FALSE(runs[i - 1].style == runs[i].style) << "step " << step;
    }
    // A change of width lays the whole text out again.
    te.SetDestRect(plat::LongRect{0, 0, 200, 91});
    te.SetDestRect(plat::LongRect{0, 0, 200, 90});
    std::vector<int32_t> fresh;
    for (int32_t l = 0; l < te.LineCount(); ++l) fresh.push_back(te.LineStart(l));
    ASSERT_EQ(lines, fresh) << "step " << step;
  }
}

// The same text and styles laid out afresh, at the same width: its lines, the line
// of every offset, the point of every offset and the offset at points across it.
void ExpectTheLayoutOfAFreshEngine(const plat::TextEngine& te, int width, const std::string& what) {
  auto fresh = Engine(width);
  fresh.InsertStyled(te.Text().data(), te.Length(), te.Runs());
  ASSERT_EQ(te.LineCount(), fresh.LineCount()) << what;
  for (int32_t l = 0; l <= te.LineCount(); ++l)
    EXPECT_EQ(te.LineStart(l), fresh.LineStart(l)) << what << " line " << l;
  for (int32_t o = 0; o <= te.Length(); ++o) {
    EXPECT_EQ(te.LineOfOffset(o), fresh.LineOfOffset(o)) << what << " offset " << o;
    int16_t h1 = 0, h2 = 0;
    const plat::LongPoint p1 = te.PointAtOffset(o, &h1), p2 = fresh.PointAtOffset(o, &h2);
    EXPECT_TRUE(p1.v == p2.v && p1.h == p2.h && h1 == h2) << what << " offset " << o;
  }
  for (int32_t v = -3; v < te.LineCount() * 13 + 10; v += 6)
    for (int32_t h = -2; h < std::min(width, 300) + 10; h += 11)
      EXPECT_EQ(te.OffsetAtPoint({v, h}), fresh.OffsetAtPoint({v, h}))
          << what << " at " << v << "," << h;
}

// Edits at the start, in the middle and at the end, that add and remove returns and
// move where a wrapped line breaks, one or two before the lines are asked for, and
// their undoing, in a window that wraps and one that doesn't: the lines laid out again
// from the edit are those of a fresh engine given the final text.
TEST(TextEngine, EditedLinesAreThoseOfTheFinalTextLaidOutAfresh) {
  // At 60 pixels 10 characters fit on a line.
  const std::string text = "first line\rsecond one\rsome words to wrap here\r\tsix\rlast";
  struct Edit {
    int32_t start, end;
    const char* with;
  };
  struct Case {
    const char* what;
    std::vector<Edit> edits;
  };
  const int32_t end = static_cast<int32_t>(text.size());
  const std::vector<Case> cases = {
      {"append a line", {{end, end, "\rmore text\r"}}},
      {"append to the last line", {{end, end, " and on and on"}}},
      {"append twice", {{end, end, "\rone\r"}, {end + 5, end + 5, "two\r"}}},
      {"insert at the start", {{0, 0, "x"}}},
      {"insert a return at the start", {{0, 0, "\r"}}},
      {"delete the first character", {{0, 1, ""}}},
      {"insert a return in the middle", {{14, 14, "\r"}}},
      {"delete a return", {{10, 11, ""}}},
      {"delete across lines", {{5, 30, ""}}},
      {"replace across lines by returns", {{5, 30, "\r\r\r"}}},
      {"the first word of a wrapped line shrinks", {{32, 36, "t"}}},
      {"a word grows so that its line wraps earlier", {{27, 27, "wordswords"}}},
      {"a tab before a wrap", {{45, 45, "\t\t"}}},
      {"a word longer than the line ends a wrapped one", {{33, 33, "toolongtofit "}, {26, 27, ""}}},
      {"two edits far apart", {{2, 3, "XYZ"}, {40, 41, ""}}},
      {"two edits, the second before the first", {{40, 40, "ab cd\r"}, {3, 3, "\r"}}},
      {"two edits overlapping", {{20, 30, "q"}, {18, 24, "long inserted words"}}},
      {"delete everything", {{0, end, ""}}},
  };
  for (const int width : {60, 10000}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + " at width " + std::to_string(width);
      auto te = Engine(width);
      te.Insert(text.data(), end);
      ASSERT_GT(te.LineCount(), 1);  // laid out before the edits
      for (const Edit& e : c.edits) {
        te.SetSelection(e.start, e.end);
        te.Insert(e.with, static_cast<int32_t>(std::char_traits<char>::length(e.with)));
      }
      ExpectTheLayoutOfAFreshEngine(te, width, what);
      ASSERT_TRUE(te.Undo());
      ExpectTheLayoutOfAFreshEngine(te, width, what + ", undone");
      ASSERT_TRUE(te.Undo());
      ExpectTheLayoutOfAFreshEngine(te, width, what + ", redone");
    }
  }
}

// Lines as the layout defines them, a character at a time: a line ends after a
// return; a character (not a blank) that would pass the width moves to a new line,
// with the word it ends if a blank came before it on the line (a tab in that word
// counts as one character), and stays there whether or not it fits.
std::vector<int32_t> LinesOneCharacterAtATime(const plat::TextEngine& te, int32_t width) {
  std::vector<int32_t> starts{0};
  int32_t x = 0, lastBlank = -1, lineStart = 0;
  auto advance = [&](int32_t i) {
    return plat::CharAdvance(te.StyleAt(i).size) * (te.CharAt(i) == '\t' ? 4 : 1);
  };
  for (int32_t i = 0; i < te.Length(); ++i) {
    const char c = te.CharAt(i);
    if (c == '\r') {
      starts.push_back(lineStart = i + 1);
      x = 0;
      lastBlank = -1;
      continue;
    }
    if (x + advance(i) > width && i > lineStart && c != ' ') {
      starts.push_back(lineStart = lastBlank >= lineStart ? lastBlank + 1 : i);
      x = 0;
      for (int32_t k = lineStart; k < i; ++k) x += plat::CharAdvance(te.StyleAt(k).size);
      lastBlank = -1;
    }
    if (c == ' ') lastBlank = i;
    x += advance(i);
  }
  return starts;
}

// Random texts of words, blanks, tabs and returns in random sizes, at widths from
// narrower than a character to wider than any line, written with deletions between
// and laid out now and then as they are written.
TEST(TextEngine, LinesAreLaidOutAsOneCharacterAtATimeWouldBe) {
  std::mt19937 random(5);
  auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
  const char pieces[][16] = {"a", "word ", " ", "   ", "\t", "\r", "verylongwordss", "x\ty "};
  for (int trial = 0; trial < 2000; ++trial) {
    const int32_t width = 1 + pick(4) * pick(60);
    auto te = Engine(width);
    for (int k = pick(40); k > 0; --k) {
      if (pick(4) == 0) {
        plat::TextStyle s;
        s.size = static_cast<int16_t>(6 + pick(20));
        te.SetStyle(plat::styleSize, s);
      }
      const char* p = pieces[pick(8)];
      te.Insert(p, static_cast<int32_t>(std::char_traits<char>::length(p)));
      if (pick(5) == 0) te.LineCount();
      if (pick(7) == 0) {
        const int32_t a = pick(te.Length() + 1);
        te.SetSelection(a, a + pick(5));
        te.Delete();
      }
    }
    const std::vector<int32_t> expected = LinesOneCharacterAtATime(te, width);
    std::vector<int32_t> lines;
    for (int32_t l = 0; l < te.LineCount(); ++l) lines.push_back(te.LineStart(l));
    ASSERT_EQ(lines, expected) << "trial " << trial << " width " << width;
  }
}

// A styled insertion leaves the text and the runs that its parts, inserted one after
// the other with their typing styles, would leave, and it is undone at once.
TEST(TextEngine, AStyledInsertionIsItsPartsInsertedInOneEdit) {
  std::mt19937 random(11);
  auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
  const char pieces[][6] = {"ab", " ", "c", "\r", "xyz"};
  for (int trial = 0; trial < 60; ++trial) {
    auto parts = Engine(), once = Engine();
    // The same styled text around the insertion point in both.
    for (auto* te : {&parts, &once}) {
      te->Insert("0123456789", 10);
      te->SetSelection(2, 5);
      plat::TextStyle s;
      s.face = 2;
      te->SetStyle(plat::styleFace, s);
      te->SetSelection(pick(11), 0);
      te->SetSelection(te->SelStart(), te->SelStart());
    }
    const std::string before = once.Text();
    const std::vector<plat::StyleRun> beforeRuns = once.Runs();
    std::string text;
    std::vector<plat::StyleRun> runs;
    const int n = 1 + pick(12);
    for (int k = 0; k < n; ++k) {
      if (k == 0 || pick(2) == 0) {
        plat::TextStyle s;
        s.size = static_cast<int16_t>(9 + pick(2) * 3);
        s.color = {static_cast<uint16_t>(pick(3) * 0x4000), 0, 0};
        parts.SetStyle(plat::styleSize | plat::styleColor, s);
        once.SetStyle(plat::styleSize | plat::styleColor, s);
        runs.push_back(plat::StyleRun{static_cast<int32_t>(text.size()), once.TypingStyle()});
      }
      const char* p = pieces[pick(5)];
      const auto length = static_cast<int32_t>(std::char_traits<char>::length(p));
      parts.Insert(p, length);
      text += p;
    }
    once.InsertStyled(text.data(), static_cast<int32_t>(text.size()), runs);
    ASSERT_EQ(once.Text(), parts.Text()) << "trial " << trial;
    ASSERT_EQ(once.Runs().size(), parts.Runs().size()) << "trial " << trial;
    for (std::size_t i = 0; i < once.Runs().size(); ++i) {
      EXPECT_EQ(once.Runs()[i].start, parts.Runs()[i].start) << "trial " << trial;
      EXPECT_TRUE(once.Runs()[i].style == parts.Runs()[i].style) << "trial " << trial;
    }
    EXPECT_EQ(once.SelStart(), parts.SelStart());
    ASSERT_TRUE(once.Undo());
    EXPECT_EQ(once.Text(), before) << "trial " << trial;
    ASSERT_EQ(once.Runs().size(), beforeRuns.size()) << "trial " << trial;
    for (std::size_t i = 0; i < beforeRuns.size(); ++i) EXPECT_TRUE(once.Runs()[i].style == beforeRuns[i].style);
  }
}

TEST(TextEngine, DoubleClickSelectsAWord) {
  auto te = Engine();
  te.Insert("grammar rules here", 18);
  te.Click({2, 60}, 0, 100);    // inside "rules"
  te.Click({2, 60}, 0, 110);
  EXPECT_EQ(te.SelStart(), 8);
  EXPECT_EQ(te.SelEnd(), 13);
  te.Click({2, 0}, plat::shiftKey, 200);
  EXPECT_EQ(te.SelStart(), 0);
  EXPECT_EQ(te.SelEnd(), 8);
}

}  // namespace
