#include <string>

#include "grammar/rule_matching.h"
#include "tests/grammar/grammar_fixture.h"

namespace {

class RuleMatching : public GrammarTest {
 protected:
  void SetUp() override {
    GrammarTest::SetUp();
    MakeGrammar({RNDtype});
  }
};

struct MatchCase {
  const char* left;
  const char* right;
  const char* item;
  int32_t position;   // FindArg in production, contexts checked
  int32_t length;
  int type = RNDtype;
};

TEST_F(RuleMatching, ArgumentsContextsAndWildcards) {
  const MatchCase cases[] = {
      // Literals: the leftmost occurrence.
      {"a b", "c", "c a b a b", 2, 4},
      {"a b", "c", "a c b", -1, 0},
      // Leading negative elements shared by both arguments stand left of the
      // position; at position 0 they lie before the item and count as satisfied.
      {"#x a", "#x b", "a c", 0, 2},
      {"#x a", "#x b", "y a", 2, 4},
      // Their pair at its place, and no other negative element differing: no match.
      {"#x a", "#x b", "x a", -1, 0},
      {"#x a", "#x b", "x a y a", 6, 4},
      // Of several, one before the item's start satisfies them, whatever the others find;
      // inside the item, one pair that differs does.
      {"#x #y a", "#x #y b", "y a", 2, 4},
      {"#x #y a", "#x #y b", "x y a", -1, 0},
      {"#x #y a", "#x #y b", "b y a", 4, 6},
      // A negative element inside the argument, and one hanging over the item's end.
      {"a #b c", "d", "a b c a d c", 6, 6},
      {"a #b", "d", "c a", 2, 2},
      {"a #b", "d", "a b", -1, 0},
      // "?" takes one symbol; "?1" twice takes two equal pairs only.
      {"? b", "c", "a b", 0, 4},
      {"?1 ?1", "?1", "a b b c", 2, 4},
      {"?1 ?1", "?1", "a b c", -1, 0},
      // "?" also takes a bracket and the controls up to the value controls, not a key map.
      {"?", "c", "(= a) b", 0, 2},
      {"? b", "c", "(= a) b", 6, 4},
      {"? b", "c", "_valuefixed(volume) b", 0, 4},
      {"? b", "c", "_keymap(C4,0,D4,127) b", -1, 0},
      // A negated wildcard never matches a pair.
      {"a #? b", "d", "a c b", -1, 0},
      {"#? a", "#? b", "c a", -1, 0},
      // ?1 ?2 take two equal pairs when the rule has no remote context...
      {"?1 ?2", "?2 ?1", "a a", 0, 4},
      // ... but then every occurrence of a positive context is rejected (two numbers
      // hold the same pair), and a negative context counts as absent.
      {"?1 ?2 (c)", "?2 ?1", "a a c", -1, 0},
      {"?1 ?2 #(c)", "?2 ?1", "a a c", 0, 4},
      {"?1 ?2 #(c)", "?2 ?1", "a b c", 2, 4},
      // A positive right context whose leftmost occurrence is left of the argument
      // fails, even when the context also occurs further right.
      {"a (c)", "d", "c a c", -1, 0},
      {"a (c)", "d", "a c", 0, 2},
      // Left contexts: positive before the argument, negative nowhere before it.
      {"(c) a", "d", "a c a", 4, 2},
      {"#(c) a", "d", "c a", -1, 0},
      {"#(c) a", "d", "a c", 0, 2},
      // A wildcard of the context must agree with the argument's binding.
      {"(?1) ?1 b", "d", "a c b c", -1, 0},
      {"(?1) ?1 b", "d", "c a c b", 4, 4},
      // Under SUB the contexts are judged from where the argument stands in the item:
      // after its leading negative elements...
      {"(c) #x a", "#x b", "c a", 2, 2, SUBtype},
      // ... and its shared start, which the scan has passed already.
      {"a b (c)", "a d", "a b c", 2, 4, SUBtype},
  };
  int irul = 0;
  for (const MatchCase& c : cases) {
    // A fresh grammar of the case's type for each case keeps the rule table small.
    ReleaseGrammarSpace();
    MakeGrammar({c.type});
    irul = AddRule(1, c.left, c.right);
    ASSERT_LE(irul, kRules);
    const RuleRec rule = Rule(1, irul);
    BindingTable table;
    table.Clear();
    CapturedList captured;
    int32_t length = -1;
    const int32_t pos = FindArg(Item(c.item), c.type, rule.p_leftarg, 1, &length, &table, &captured, rule, 1);
    EXPECT_EQ(pos, c.position) << c.left << " in " << c.item;
    if (pos >= 0) {
      EXPECT_EQ(length, c.length) << c.left << " in " << c.item;
    }
  }
}

TEST_F(RuleMatching, AnalysisFindsTheRightmostOccurrence) {
  const int irul = AddRule(1, "b", "a");
  const RuleRec rule = Rule(1, irul);
  BindingTable table;
  table.Clear();
  int32_t length = 0;
  EXPECT_EQ(FindArg(Item("a b a"), RNDtype, rule.p_rightarg, 1, &length, &table, nullptr, rule, 0), 4);
  EXPECT_EQ(FindArg(Item("a b a"), RNDtype, rule.p_rightarg, 1, &length, &table, nullptr, rule, 1), 0);
  EXPECT_EQ(FindArg(Item(""), RNDtype, rule.p_rightarg, 1, &length, &table, nullptr, rule, 0), -1);
}

TEST_F(RuleMatching, FoundBindsAndCaptures) {
  const int irul = AddRule(1, "#x ?1 ? b", "#x ?1 ? c");
  const RuleRec rule = Rule(1, irul);
  ASSERT_EQ(rule.leftnegcontext, 1);
  TokenArray item = Item("y a d b");
  BindingTable table, scratch;
  table.Clear();
  CapturedList captured;
  int32_t neginside = -1, argstart = -1, itemstart = -1, length = -1;
  // The position names the first element after the negative one.
  ASSERT_EQ(Found(item, RNDtype, rule.p_leftarg, 0, 1, &neginside, 2, 1, &captured, &table, &scratch, &argstart,
                  &itemstart, &length, rule.metavariable),
            1);
  EXPECT_EQ(neginside, 1);
  EXPECT_EQ(argstart, 0);
  EXPECT_EQ(itemstart, 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(table.entry[1].code, T3);
  EXPECT_EQ(table.entry[1].value, 2);   // a
  ASSERT_EQ(captured.count, 2);        // the pair under "#x", then the one under "?"
  EXPECT_EQ(captured.pair[0].value, 7);   // y
  EXPECT_EQ(captured.pair[1].value, 5);   // d
  // Under SUB the matched length leaves out the negative element inside the item.
  ASSERT_EQ(Found(item, SUBtype, rule.p_leftarg, 0, 1, &neginside, 2, 1, &captured, &table, &scratch, &argstart,
                  &itemstart, &length, rule.metavariable),
            1);
  EXPECT_EQ(length, 6);
  // An offset outside SUB is taken as 0.
  EXPECT_EQ(Found(item, RNDtype, rule.p_leftarg, 2, 1, &neginside, 2, 1, &captured, &table, &scratch, &argstart,
                  &itemstart, &length, rule.metavariable),
            1);
  // At position 0 the negative element lies before the item and captures nothing.
  ASSERT_EQ(Found(Item("a d b"), RNDtype, rule.p_leftarg, 0, 1, &neginside, 0, 1, &captured, &table, &scratch,
                  &argstart, &itemstart, &length, rule.metavariable),
            1);
  EXPECT_EQ(neginside, 0);
  EXPECT_EQ(argstart, 4);
  EXPECT_EQ(captured.pair[0].code, -1);
}

TEST_F(RuleMatching, AFailedContextLeavesNoBindingBehind) {
  // The context ?2 c first meets "a c" (?2 = a, which ?1 already holds) and must not
  // keep ?2 = a for its next attempt at "b c".
  const int irul = AddRule(1, "?1 (?2 c)", "d");
  const RuleRec rule = Rule(1, irul);
  BindingTable table;
  table.Clear();
  int32_t length = 0;
  EXPECT_EQ(FindArg(Item("a c b c"), RNDtype, rule.p_leftarg, 1, &length, &table, nullptr, rule, 1), 0);
  EXPECT_EQ(table.entry[2].value, 3);   // b
}

}  // namespace
