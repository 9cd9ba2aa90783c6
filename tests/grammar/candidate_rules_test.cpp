#include <string>
#include <vector>

#include "core/messages.h"
#include "core/random.h"
#include "core/run_switches.h"
#include "grammar/candidate_rules.h"
#include "grammar/k_parameters.h"
#include "tests/grammar/grammar_fixture.h"

namespace {

class CandidateRules : public GrammarTest {
 protected:
  void TearDown() override {
    lists_.Release();
    GrammarTest::TearDown();
  }

  struct Result {
    int count = 0;
    std::vector<int32_t> rules;
    std::vector<int64_t> weights;
    std::vector<int32_t> positions;
    int several = 0, equal = 0;
  };
  // The candidates of subgrammar 1 on the item.
  Result Find(const std::string& item, int direction = 1, int firstrule = 1, int32_t scanpos = 0, int learn = 0) {
    if (lists_.candidate == nullptr) {
      EXPECT_EQ(lists_.Make(kRules + 1), OK);
    }
    Result r;
    const int type = (*Gram.p_subgram)[1].type;
    r.count = FindCandidateRules(Item(item), &Gram, firstrule, 1, type, lists_.candidate, lists_.weight, lists_.position, lists_.cache,
                                 scanpos, &cacheCount, &r.several, 0, direction, &r.equal, learn);
    for (int k = 0; k < r.count; ++k) {
      r.rules.push_back((*lists_.candidate)[k]);
      r.weights.push_back((*lists_.weight)[k]);
      r.positions.push_back((*lists_.position)[k]);
    }
    return r;
  }
  int32_t cacheCount = 0;
  CandidateLists lists_;
};

using Rules = std::vector<int32_t>;
using Weights = std::vector<int64_t>;

TEST_F(CandidateRules, ORDAppliesTheFirstApplicableRule) {
  MakeGrammar({ORDtype});
  AddRule(1, "x", "y");
  AddRule(1, "a", "b");
  AddRule(1, "b", "c");
  const Result r = Find("c a b");
  EXPECT_EQ(r.rules, Rules{2});
  EXPECT_EQ(r.positions, (std::vector<int32_t>{2}));
  EXPECT_EQ(r.several, 0);
}

TEST_F(CandidateRules, SUB1GoesOnFromTheRuleGiven) {
  MakeGrammar({SUB1type});
  AddRule(1, "a", "b");
  AddRule(1, "x", "y");
  AddRule(1, "b", "c");
  EXPECT_EQ(Find("a b").rules, Rules{1});
  EXPECT_EQ(Find("a b", 1, 2).rules, Rules{3});
}

TEST_F(CandidateRules, RNDListsCumulativeWeights) {
  MakeGrammar({RNDtype});
  AddRule(1, "a", "b", 10);
  AddRule(1, "x", "y", 20);
  AddRule(1, "b", "c", 30);
  Result r = Find("a b");
  EXPECT_EQ(r.rules, (Rules{1, 3}));
  EXPECT_EQ(r.weights, (Weights{10, 40}));
  EXPECT_EQ(r.positions, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(r.several, 1);
  EXPECT_EQ(r.equal, 0);
  // Equal weights let the derivation draw a rule number at once.
  for (int k = 1; k <= 3; ++k) Rule(1, k).currweight = 50;
  EXPECT_EQ(Find("a b").equal, 1);
  // A weight of 0 disables a rule; the infinite weight is chosen at once.
  Rule(1, 1).currweight = 0;
  EXPECT_EQ(Find("a b").rules, Rules{3});
  Rule(1, 1).currweight = 50;
  Rule(1, 3).currweight = kInfiniteRuleWeight;
  r = Find("a b");
  EXPECT_EQ(r.rules, Rules{3});
  EXPECT_EQ(r.several, 0);
  EXPECT_EQ(r.equal, 0);
}

TEST_F(CandidateRules, LargeWeightsNeverWrap) {
  MakeGrammar({RNDtype});
  AddRule(1, "a", "b", 2000000000);
  AddRule(1, "a", "c", 2000000000);
  AddRule(1, "a", "d", 2000000000);
  const Result r = Find("a");
  EXPECT_EQ(r.weights, (Weights{2000000000, 4000000000, 6000000000}));
  // Each rule is drawn about a third of the time, not always the first.
  int drawn[3] = {0, 0, 0};
  for (int i = 0; i < 3000; ++i) ++drawn[DrawCandidate(lists_.weight, r.count)];
  for (int n : drawn) EXPECT_GT(n, 800);
  EXPECT_EQ(UsedRandom, 1);
}

TEST_F(CandidateRules, KWeightsAndFlagTests) {
  MakeGrammar({RNDtype});
  const int k = AddRule(1, "a", "b");
  Rule(1, k).kweight = 4;
  const int f = AddRule(1, "/f=K3/ a", "c");
  const int g = AddRule(1, "/g/ a", "d");
  const int flagF = 1, flagG = 2;
  ParamValue[4] = 0;
  ParamValue[3] = 2;
  (*p_Flag)[flagF] = 1;
  (*p_Flag)[flagG] = 0;
  // The K parameter at 0 disables its rule; the flag tests fail.
  EXPECT_EQ(Find("a").count, 0);
  // The K parameter's current value is the weight; a flag compared with K3.
  ParamValue[4] = 7;
  (*p_Flag)[flagF] = 2;
  Result r = Find("a");
  EXPECT_EQ(r.rules, (Rules{k, f}));
  EXPECT_EQ(r.weights, (Weights{7, 134}));
  EXPECT_EQ(r.equal, 0);
  // A bare flag test needs the flag at 1 or more.
  (*p_Flag)[flagG] = 1;
  EXPECT_EQ(Find("a").rules, (Rules{k, f, g}));
  ParamValue[3] = 3;
  EXPECT_EQ(Find("a").rules, (Rules{k, g}));
  // A K weight or a passed flag test keeps the draw off the equal-weights shortcut,
  // even when every weight is the same.
  ParamValue[4] = 127;
  (*p_Flag)[flagG] = 0;
  r = Find("a");
  EXPECT_EQ(r.rules, Rules{k});
  EXPECT_EQ(r.equal, 0);
  Rule(1, k).kweight = 0;
  (*p_Flag)[flagG] = 1;
  r = Find("a");
  EXPECT_EQ(r.rules, (Rules{k, g}));
  EXPECT_EQ(r.equal, 0);
  // The last K parameter weighs as any other.
  Rule(1, k).kweight = 127;
  ParamValue[127] = 9;
  EXPECT_EQ(Find("a").weights, (Weights{9, 136}));
}

TEST_F(CandidateRules, FlagComparisonsAtTheirBound) {
  MakeGrammar({RNDtype});
  const int less = AddRule(1, "/f<2/ a", "b");
  const int lessOrEqual = AddRule(1, "/f≤2/ a", "b");
  const int greater = AddRule(1, "/f>2/ a", "b");
  const int greaterOrEqual = AddRule(1, "/f≥2/ a", "b");
  (*p_Flag)[1] = 2;
  EXPECT_EQ(Find("a").rules, (Rules{lessOrEqual, greaterOrEqual}));
  (*p_Flag)[1] = 1;
  EXPECT_EQ(Find("a").rules, (Rules{less, lessOrEqual}));
  (*p_Flag)[1] = 3;
  EXPECT_EQ(Find("a").rules, (Rules{greater, greaterOrEqual}));
}

TEST_F(CandidateRules, LINTakesTheLeftmostOccurrence) {
  MakeGrammar({LINtype});
  AddRule(1, "b", "x", 10);
  AddRule(1, "a", "x", 20);
  AddRule(1, "a", "y", 30);
  Result r = Find("a b");
  EXPECT_EQ(r.rules, (Rules{2, 3}));
  EXPECT_EQ(r.weights, (Weights{20, 50}));
  EXPECT_EQ(r.several, 1);
  // The infinite weight wins only among the leftmost candidates.
  Rule(1, 1).currweight = kInfiniteRuleWeight;
  EXPECT_EQ(Find("a b").rules, (Rules{2, 3}));
  Rule(1, 3).currweight = kInfiniteRuleWeight;
  EXPECT_EQ(Find("a b").rules, Rules{3});
  // In analysis the rightmost, the rules scanned from the last one.
  for (int k = 1; k <= 3; ++k) Rule(1, k).operator_ = 0;
  EXPECT_EQ(Find("x x", 0).rules, Rules{2});
  EXPECT_EQ(Find("x x", 0).positions, (std::vector<int32_t>{2}));
}

TEST_F(CandidateRules, POSLONGTakesTheLeftmostAndLongest) {
  MakeGrammar({POSLONGtype});
  AddRule(1, "b", "x");
  AddRule(1, "a", "x");
  AddRule(1, "a b", "y");
  AddRule(1, "a b", "d");
  const Result r = Find("a b");
  EXPECT_EQ(r.rules, Rules{3});
  EXPECT_EQ(r.several, 1);
}

TEST_F(CandidateRules, SUBMatchesAtTheScanPositionAndCachesTheRule) {
  MakeGrammar({SUBtype});
  AddRule(1, "a", "x");
  AddRule(1, "b", "y");
  AddRule(1, "c", "d");
  Result r = Find("a b c", 1, 1, 2);
  EXPECT_EQ(r.rules, Rules{2});
  EXPECT_EQ(r.positions, (std::vector<int32_t>{2}));
  EXPECT_EQ(cacheCount, 1);
  // A cached rule that matches is the only candidate at once.
  EXPECT_EQ(Find("b a", 1, 1, 0).rules, Rules{2});
  EXPECT_EQ(Find("a b", 1, 1, 0).rules, Rules{1});
  EXPECT_EQ(cacheCount, 2);
  EXPECT_EQ(Find("a b", 1, 1, -2).count, 0);
  TraceProduce = 1;
  EXPECT_EQ(Find("b", 1, 1, 0).rules, Rules{2});
  EXPECT_EQ(Trace(), "\rRule already selected: gram#1[2] <127:127> LEFT b --> y\r");
  TraceProduce = 0;
  // A rule whose weight fell to 0 still serves templates and analysis.
  Rule(1, 3).currweight = 0;
  EXPECT_EQ(Find("c", 2, 1, 0).rules, Rules{3});
  Rule(1, 3).operator_ = 0;
  EXPECT_EQ(Find("d", 0, 1, 0).rules, Rules{3});
  EXPECT_EQ(Find("c", 1, 1, 0).count, 0);
  AllItems = 1;
  responder.ExpectAlert("You cannot produce all items in a ‘SUB’ subgrammar");
  EXPECT_EQ(Find("a b", 1, 1, 0).count, ABORT);
  AllItems = 0;
  // A memory error still pending when a search starts is told, and the search refused.
  TokenArray item = Item("a b");
  EXPECT_EQ(plat::NewBlock(-1), nullptr);
  int several = 0, equal = 0;
  EXPECT_EQ(FindCandidateRules(item, &Gram, 1, 1, SUBtype, lists_.candidate, lists_.weight, lists_.position,
                               lists_.cache, 0, &cacheCount, &several, 0, 1, &equal, 0),
            ABORT);
  EXPECT_EQ(LastOSError, plat::memSCErr);
  EXPECT_EQ(WindowText(wMessage), TellErrorText(plat::memSCErr));
}

TEST_F(CandidateRules, TEMWeighsAndTemplatesIgnoreWeights) {
  MakeGrammar({TEMtype});
  AddRule(1, "a", "x", 10);
  AddRule(1, "a", "y", 0);
  AddRule(1, "a", "d", 5);
  EXPECT_EQ(Find("a").weights, (Weights{10, 15}));
  EXPECT_EQ(Find("a", 2).rules, (Rules{1, 2, 3}));
}

TEST_F(CandidateRules, AnalysisUsesRulesFromTheEnd) {
  MakeGrammar({RNDtype});
  AddRule(1, "a", "b");
  AddRule(1, "c", "b");
  const int production = AddRule(1, "d", "b");
  Rule(1, production).operator_ = 1;
  for (int k = 1; k < production; ++k) Rule(1, k).operator_ = 0;
  EXPECT_EQ(Find("b", 0).rules, Rules{2});
  Rule(1, 2).operator_ = 1;
  EXPECT_EQ(Find("b", 0).rules, Rules{1});
  // With learning, a rule of written weight 0 is a candidate.
  Rule(1, 1).weight = 0;
  EXPECT_EQ(Find("b", 0).count, 0);
  EXPECT_EQ(Find("b", 0, 1, 0, 1).rules, Rules{1});
}

}  // namespace
