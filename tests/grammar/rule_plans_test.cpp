/*
 * Checks that the shortcuts a rule plan takes cannot change what the full matcher finds. One test
 * builds a plan for each rule, type and direction and compares its quick answers with Found at the
 * positions of each item. The other runs the SUB candidate search twice from the same state, with
 * and without plans, and compares the two results. Both add the shared rule texts in order to a
 * fresh grammar, so a rule's number is its row in the table plus one.
 */
#include <string>
#include <vector>

#include "grammar/candidate_rules.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_plans.h"
#include "tests/grammar/grammar_fixture.h"

namespace {

class RulePlansTest : public GrammarTest {
 protected:
  // TearDown also runs after a failed ASSERT, so the lists are given back then too. The first test
  // does not call Make, so Release must accept lists that were not made.
  void TearDown() override {
    lists_.Release();
    GrammarTest::TearDown();
  }
  CandidateLists lists_;
};

// Rules whose arguments hold every kind of element: literals, "#x", "?", "?1",
// remote contexts, flags, shared starts and ends (insertions under SUB).
const char* const kRuleTexts[][2] = {
    {"a b", "c"},         {"a", "a b"},           {"#x a", "#x c"},     {"? b", "? ?"},
    {"?1 a", "?1 d"},     {"a (c)", "d"},         {"b /f/", "a"},       {"#a #b c", "#a #b d"},
};
const char* const kItems[] = {"a b c", "x a b", "b a c a", "c", "a a b b x", "y b a d c", ""};

TEST_F(RulePlansTest, APlanNeverPassesAMatchOver) {
  for (const int type : {RNDtype, SUBtype}) {
    ReleaseGrammarSpace();
    MakeGrammar({type});
    ASSERT_EQ(GetFlagSpace(), OK);
    std::vector<int> rules;
    for (const auto& r : kRuleTexts) rules.push_back(AddRule(1, r[0], r[1]));
    for (const int direction : {kProduction, kAnalysis}) {
      for (const int irul : rules) {
        const RuleRec& rule = Rule(1, irul);
        const RulePlan plan = PlanOf(rule, type, direction);
        for (const char* text : kItems) {
          const TokenArray item = Item(text);
          const TokenView view(item);
          // An element takes two words, hence the step. The inclusive bound also tries the place
          // behind the last element and gives the empty item its position 0.
          for (int32_t pos = 0; pos <= LengthOf(&item); pos += 2) {
            BindingTable table, scratch;
            CapturedList captured;
            int32_t neginside = 0, argstart = 0, itemstart = 0, length = 0;
            const int found = Found(item, type, plan.source, plan.offset, rule.leftnegcontext, &neginside, pos, 1,
                                    &captured, &table, &scratch, &argstart, &itemstart, &length, rule.metavariable);
            // In analysis the right argument is the source, so the comparison, used as index 0 or
            // 1, picks the text that was matched.
            const std::string what = std::string(kRuleTexts[irul - 1][direction == kAnalysis]) + " at " +
                                     std::to_string(pos) + " in " + text + ", type " + std::to_string(type);
            // A one-way demand: MayMatchAt may say yes where Found then fails, but a no at a real
            // match would lose a candidate.
            if (found) {
              EXPECT_TRUE(plan.MayMatchAt(view, pos)) << what;
            }
            // A source of literals alone is matched by its pairs.
            if (plan.plain && type == SUBtype) {
              EXPECT_EQ(plan.PlainMatchAt(view, pos), found == 1) << what;
              if (found) {
                EXPECT_EQ(plan.plainwords, length) << what;
              }
            }
          }
        }
      }
    }
  }
  // What the plans find out of the rules.
  const RuleRec& ab = Rule(1, 1);
  const RulePlan plan = PlanOf(ab, SUBtype, kProduction);
  EXPECT_TRUE(plan.plain && plan.probed && !plan.insertion);
  EXPECT_EQ(plan.probeat, 0);
  EXPECT_EQ(plan.probe.code, T3);
  // All of "a" is shared with the start of "a b", so nothing is replaced and the scan stands one
  // pair, or two words, past it.
  const RulePlan insertion = PlanOf(Rule(1, 2), SUBtype, kProduction);
  EXPECT_TRUE(insertion.insertion);
  EXPECT_EQ(insertion.probeat, -2);   // the shared "a" stands behind the scan
  EXPECT_FALSE(PlanOf(Rule(1, 4), SUBtype, kProduction).plain);   // "?"
  EXPECT_FALSE(PlanOf(Rule(1, 6), SUBtype, kProduction).plain);   // a context
}

TEST_F(RulePlansTest, SubstitutionCandidatesAreTheSameWithPlans) {
  MakeGrammar({SUBtype});
  ASSERT_EQ(GetFlagSpace(), OK);
  for (const auto& r : kRuleTexts) AddRule(1, r[0], r[1]);
  Rule(1, 3).currweight = 20;
  Rule(1, 5).currweight = 0;   // not a candidate
  ASSERT_EQ(lists_.Make(kRules + 1), OK);
  RulePlans plans;
  ASSERT_TRUE(plans.Make(&Gram, 1, SUBtype, kProduction));
  ASSERT_TRUE(plans.Indexed());
  struct Result {
    int n = 0, several = 0;
    std::vector<int32_t> rules, cache;
    std::vector<int64_t> weights;
    bool operator==(const Result&) const = default;
  };
  // The search updates the cache and its count, so each call first writes the given cache back;
  // otherwise the second run would start from the first one's leavings. Plans are captured by
  // reference, so a later Make takes effect here.
  auto find = [&](TokenArray item, int32_t scanpos, int kind, const std::vector<int32_t>& cache, bool planned) {
    for (std::size_t c = 0; c < cache.size(); ++c) (*lists_.cache)[c] = cache[c];
    int32_t cachecount = static_cast<int32_t>(cache.size());
    Result r;
    int equal = 0;
    if (planned) {
      CandidateSearch search(&Gram, 1, SUBtype, lists_.candidate, lists_.weight, lists_.position, lists_.cache, &plans);
      r.n = search.Find(item, 1, scanpos, &cachecount, &r.several, 0, kProduction, &equal, 0, kind);
    } else {
      r.n = FindCandidateRules(item, &Gram, 1, 1, SUBtype, lists_.candidate, lists_.weight, lists_.position,
                               lists_.cache, scanpos, &cachecount, &r.several, 0, kProduction, &equal, 0, kind);
    }
    for (int k = 0; k < r.n; ++k) {
      r.rules.push_back((*lists_.candidate)[k]);
      r.weights.push_back((*lists_.weight)[k]);
    }
    for (int32_t c = 0; c < cachecount; ++c) r.cache.push_back((*lists_.cache)[c]);
    return r;
  };
  int listed = 0;
  for (const char* text : kItems) {
    const TokenArray item = Item(text);
    for (int32_t pos = 0; pos <= LengthOf(&item); pos += 2) {
      for (const int kind : {kSubRewrites, kSubInsertions}) {
        for (const std::vector<int32_t>& cache : {std::vector<int32_t>{}, std::vector<int32_t>{8, 4, 2, 1}}) {
          const Result without = find(item, pos, kind, cache, false);
          EXPECT_EQ(find(item, pos, kind, cache, true), without) << text << " at " << pos << ", kind " << kind;
          listed += without.n;
        }
      }
    }
  }
  // Two empty results are equal as well, so this makes sure that the comparisons above had
  // candidates to compare.
  EXPECT_GT(listed, 20);
  // A flag test that reads beyond the flag table ends the search either way.
  (*Rule(1, 7).p_leftflag)->flag = Jflag + 1;
  // The plans are made again after the rule's flag was changed. Item "b a" has rule 7's "b" at
  // position 0, so the search gets as far as that flag.
  ASSERT_TRUE(plans.Make(&Gram, 1, SUBtype, kProduction));
  const TokenArray item = Item("b a");
  EXPECT_EQ(find(item, 0, kSubRewrites, {}, false).n, ABORT);
  EXPECT_EQ(find(item, 0, kSubRewrites, {}, true).n, ABORT);
}

}  // namespace
