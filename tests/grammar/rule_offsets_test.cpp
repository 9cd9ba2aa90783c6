#include <string>
#include <vector>

#include "core/memory.h"
#include "grammar/rule_offsets.h"
#include "tests/support/qm_test.h"

namespace {

using RuleOffsets = QmTest;

// An argument written as a string: a letter is a terminal, '#' the negation, '?' the
// bare wildcard, blanks separate nothing.
TokenArray Arg(const std::string& text) {
  std::vector<int32_t> words;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '#') words.insert(words.end(), {T0, kSignNegation});
    else if (c == '?') words.insert(words.end(), {T0, kSignWildcard});
    else words.insert(words.end(), {T3, c});
  }
  TokenArray h = GiveSpaceFor<int32_t>(static_cast<int64_t>(words.size()) + 2);
  for (std::size_t i = 0; i < words.size(); ++i) (*h)[i] = words[i];
  (*h)[words.size()] = (*h)[words.size() + 1] = kEndMark;
  return h;
}

TEST_F(RuleOffsets, SharedStartsAndEnds) {
  struct Case {
    const char* left;
    const char* right;
    int result;
    int32_t leftoffset, leftnegcontext, rightoffset;
  } cases[] = {
      // The same negative context at the start, then different: nothing else is shared.
      {"#a X", "#a Y", OK, 0, 1, 0},
      {"A X B", "A B", OK, 2, 0, 2},
      {"A A", "A X A", OK, 2, 0, 2},
      // The whole argument repeated: the end is not counted twice.
      {"X", "X", OK, 2, 0, 0},
      {"X", "X Y", OK, 2, 0, 0},
      {"X Y", "X", OK, 2, 0, 0},
      {"A X", "X", OK, 0, 0, 0},
      // A shared trailing negative context counts one pair in the item.
      {"X #a", "Y #a", OK, 0, 0, 2},
      // A negative context right after the shared start runs the left argument out.
      {"A #b", "A C", OK, 0, 0, 0},
      // Negative contexts that differ are not shared.
      {"#a X", "#b X", OK, 2, 0, 0},
      // An empty right argument shares nothing.
      {"#a X", "", OK, 0, 0, 0},
      // Nothing but negative contexts on the left: refused.
      {"#a", "#a Y", NO, 0, 0, 0},
      {"#a #b", "#a #b Y", NO, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TokenArray left = Arg(c.left), right = Arg(c.right);
    int32_t leftoffset = -9, leftnegcontext = -9;
    const int result = FindLeftoffset(left, right, &leftoffset, &leftnegcontext);
    EXPECT_EQ(result, c.result) << c.left << " --> " << c.right;
    EXPECT_EQ(leftoffset, c.leftoffset) << c.left << " --> " << c.right;
    EXPECT_EQ(leftnegcontext, c.leftnegcontext) << c.left << " --> " << c.right;
    if (result == OK) {
      EXPECT_EQ(FindRightoffset(left, right), c.rightoffset) << c.left << " --> " << c.right;
    }
    // What both arguments share never exceeds the left argument.
    EXPECT_LE(leftoffset + 4 * leftnegcontext, LengthOf(&left));
  }
}

TEST_F(RuleOffsets, WildcardsAreCountedToTheEnd) {
  EXPECT_EQ(NumberWildCards(Arg("? X ?")), 2);
  EXPECT_EQ(NumberWildCards(Arg("X #a")), 0);
  EXPECT_EQ(NumberWildCards(nullptr), 0);
  TokenArray a = Arg("? ? ?");
  (*a)[2] = (*a)[3] = kEndMark;   // the end pair after the first
  EXPECT_EQ(NumberWildCards(a), 1);
}

}  // namespace
