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

TEST_F(RuleOffsets, WhatASubstitutionPassRewrites) {
  struct Case {
    const char* left;
    const char* right;
    int32_t left_, core, tstart, tend;   // item words behind and replaced; target words written
  } cases[] = {
      {"X", "Y", 0, 2, 0, 2},
      {"A X B", "A B", 2, 2, 2, 2},
      {"X #a", "Y #a", 0, 2, 0, 2},
      {"#a X", "#a Y", 0, 2, 4, 6},
      // A negative element inside the shared start, or the shared end, is one pair
      // of the item (the compiler's offsets count its four words).
      {"A #b C", "A #b D", 4, 2, 6, 8},
      {"A #x B", "C #x B", 0, 2, 0, 2},
      // The compiler's shared start ends inside "#a": nothing is shared.
      {"#a X", "#b X", 0, 4, 0, 6},
      // All the source shared with the target's start, or with both its ends: an
      // insertion between them; the start and the end never overlap.
      {"X", "X Y", 2, 0, 2, 4},
      {"A A", "A X A", 2, 0, 2, 4},
      {"A B A", "A B C B A", 4, 0, 4, 8},
      // The same two arguments rewrite the source into itself.
      {"X", "X", 0, 2, 0, 2},
      {"X #a", "X #a", 0, 2, 0, 2},
      // A target all shared end, and an empty one, share nothing.
      {"A X", "X", 0, 4, 0, 2},
      {"X", "", 0, 2, 0, 0},
  };
  for (const Case& c : cases) {
    RuleRec rule{};
    rule.p_leftarg = Arg(c.left);
    rule.p_rightarg = Arg(c.right);
    ASSERT_EQ(FindLeftoffset(rule.p_leftarg, rule.p_rightarg, &rule.leftoffset, &rule.leftnegcontext), OK);
    rule.rightoffset = FindRightoffset(rule.p_leftarg, rule.p_rightarg);
    const SubstitutionParts parts = SubstitutionSplit(rule, rule.p_leftarg);
    const std::string what = std::string(c.left) + " --> " + c.right;
    EXPECT_EQ(parts.left, c.left_) << what;
    EXPECT_EQ(parts.core, c.core) << what;
    EXPECT_EQ(parts.tstart, c.tstart) << what;
    EXPECT_EQ(parts.tend, c.tend) << what;
    bool insertion = true;
    EXPECT_EQ(SubstitutionOffset(rule, rule.p_leftarg, &insertion), c.left_) << what;
    EXPECT_EQ(insertion, c.core == 0) << what;
    // In analysis the right argument is matched: A --> A B then deletes B after A.
    if (std::string(c.left) == "X" && std::string(c.right) == "X Y") {
      const SubstitutionParts back = SubstitutionSplit(rule, rule.p_rightarg);
      EXPECT_EQ(back.left, 2);
      EXPECT_EQ(back.core, 2);
      EXPECT_EQ(back.tstart, 2);
      EXPECT_EQ(back.tend, 2);
    }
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
