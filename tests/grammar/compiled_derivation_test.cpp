#include <string>
#include <vector>

#include "grammar/candidate_rules.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "tests/grammar/grammar_fixture.h"

namespace {

// One subgrammar of each type, compiled from its text; the steps of a derivation
// made with the candidate search, the weighted draw and the rewrite.
class CompiledDerivation : public GrammarTest {
 protected:
  void SetUp() override {
    GrammarTest::SetUp();
    TEH[wGrammar]->SetText(MR("ORD\rx --> y\ra --> b\rb --> c\r-----\r"
                              "RND\r<10> a --> b\r<30> b --> c\r-----\r"
                              "LIN\r<10> b --> x\r<20> a --> x\r<30> a --> y\r-----\r"
                              "SUB\ra --> c d\rb --> y\r-----\r"
                              "SUB1\ra --> b\rx --> y\rb --> c\r-----\r"
                              "POSLONG\ra --> x\ra b --> y\r-----\r"
                              "TEM\r<10> a --> x\r<5> b --> y\r"));
    ASSERT_EQ(CompileGrammar(1), OK);
    ResetRuleWeights(0);
    ASSERT_EQ(Gram.number_gram, 7);
    ASSERT_EQ(lists_.Make(kRules + 1), OK);
  }
  void TearDown() override {
    lists_.Release();
    GrammarTest::TearDown();
  }

  // "rule:position:weight" for each candidate of subgrammar igram.
  std::string Candidates(int igram, TokenArray s, int firstrule = 1, int32_t scanpos = 0) {
    int several = 0, equal = 0;
    cacheCount_ = 0;
    const int n = FindCandidateRules(s, &Gram, firstrule, igram, (*Gram.p_subgram)[igram].type, lists_.candidate,
                                     lists_.weight, lists_.position, lists_.cache, scanpos, &cacheCount_, &several, 0, 1, &equal, 0);
    std::string out;
    for (int k = 0; k < n; ++k) {
      if (!out.empty()) out += ' ';
      out += std::to_string((*lists_.candidate)[k]) + ":" + std::to_string((*lists_.position)[k]) + ":" +
             std::to_string((*lists_.weight)[k]);
    }
    return n < 0 ? "code " + std::to_string(n) : out;
  }

  // Derives *s in subgrammar igram until no rule applies: the first candidate, or a
  // weighted draw among several.
  void DeriveAll(int igram, TokenArray* s) {
    for (int steps = 0; steps < 20; ++steps) {
      int several = 0, equal = 0;
      const int n = FindCandidateRules(*s, &Gram, 1, igram, (*Gram.p_subgram)[igram].type, lists_.candidate, lists_.weight,
                                       lists_.position, lists_.cache, 0, &cacheCount_, &several, 0, 1, &equal, 0);
      ASSERT_GE(n, 0);
      if (n == 0) return;
      const int k = several ? DrawCandidate(lists_.weight, n) : 0;
      int32_t length = LengthOf(s);
      ASSERT_GE(Derive(s, &Gram, nullptr, &length, igram, (*lists_.candidate)[k], (*lists_.position)[k], nullptr,
                       (*Gram.p_subgram)[igram].type, 0, nullptr, nullptr, nullptr, 1),
                0);
    }
    ADD_FAILURE() << "no end";
  }

  int32_t cacheCount_ = 0;
  CandidateLists lists_;
};

TEST_F(CompiledDerivation, CandidatesOfEachSubgrammarType) {
  TokenArray s = Item("a b");
  EXPECT_EQ(Candidates(1, s), "2:0:127");          // ORD: the first applicable rule
  EXPECT_EQ(Candidates(2, s), "1:0:10 2:2:40");    // RND: cumulative weights
  EXPECT_EQ(Candidates(3, s), "2:0:20 3:0:50");    // LIN: the leftmost occurrence only
  EXPECT_EQ(Candidates(4, s, 1, 0), "1:0:127");    // SUB: what matches at the scan position
  EXPECT_EQ(Candidates(4, s, 1, 2), "2:2:127");
  EXPECT_EQ(Candidates(5, s, 2), "3:2:127");       // SUB1: from the rule last applied on
  EXPECT_EQ(Candidates(6, s), "2:0:127");          // POSLONG: the leftmost and longest
  EXPECT_EQ(Candidates(7, s), "1:0:10 2:2:15");    // TEM: weighted
}

TEST_F(CompiledDerivation, DerivationsRunToTheirEnd) {
  TokenArray* s = Work("a b a");
  DeriveAll(1, s);
  EXPECT_EQ(Text(*s), "c c c");
  s = Work("a b a");
  DeriveAll(2, s);
  EXPECT_EQ(Text(*s), "c c c");
  s = Work("b a b");
  DeriveAll(3, s);
  const std::string lin = Text(*s);
  EXPECT_TRUE(lin == "x x x" || lin == "x y x") << lin;
}

TEST_F(CompiledDerivation, ASubstitutionPass) {
  TokenArray* s = Work("a b a x");
  TokenArray* dest = Work("");
  int32_t wpos = 0, masters = 0, length = LengthOf(s);
  int changed = 0;
  int32_t scan = NextPos(s, dest, &wpos, 0, 0, 0);
  while (scan >= 0) {
    int several = 0, equal = 0;
    const int n = FindCandidateRules(*s, &Gram, 1, 4, SUBtype, lists_.candidate, lists_.weight, lists_.position, lists_.cache, scan,
                                     &cacheCount_, &several, 0, 1, &equal, 0);
    ASSERT_GE(n, 0);
    if (n == 0) {
      scan = NextPos(s, dest, &wpos, masters, scan, 1);
      continue;
    }
    ASSERT_GE(Derive(s, &Gram, dest, &length, 4, (*lists_.candidate)[0], scan, &scan, SUBtype, 0, &changed, &wpos,
                     &masters, 1),
              0);
    scan = NextPos(s, dest, &wpos, masters, scan, 0);
  }
  EXPECT_EQ(Text(*dest), "c d y c d x");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(cacheCount_, 2);   // the rules applied in this pass, each once
}

}  // namespace
