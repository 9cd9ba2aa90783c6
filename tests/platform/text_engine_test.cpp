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
  const char pieces[][8] = {"ab ", "c", "\r", "de fgh ", "  ", "xyzzy"};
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
        const char* p = pieces[pick(6)];
        te.Insert(p, static_cast<int32_t>(std::char_traits<char>::length(p)));
      }
    }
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
