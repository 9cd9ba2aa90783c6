#include <string>
#include <vector>

#include "core/random.h"
#include "core/run_switches.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "tests/grammar/compute_fixture.h"

namespace {

// A substitution pass of plain rules rewrites stop after stop without a candidate
// search; with the trace on, every stop is searched. Both must make the same item,
// the same decisions and the same draws.
class SubstitutionSweep : public ComputeTest {
 protected:
  struct Outcome {
    std::string item;
    std::vector<int32_t> decisions;   // subgrammar, rule, position of each
    int32_t next = 0;                 // the generator's next value
  };

  Outcome Derive(const std::string& start, const std::string& subgrammars, int seed, int trace) {
    Grammar("S --> " + start + "\r" + subgrammars);
    Seed = seed;
    ResetRandom();
    TraceProduce = trace;
    TokenArray* s = Work("S");
    int32_t length = LengthOf(s);
    int replay = 0;
    EXPECT_EQ(Compute(s, 1, Gram.number_gram, &length, &replay), OK) << subgrammars;
    TraceProduce = 0;
    Outcome out;
    out.item = Printed(s);
    for (int32_t i = 0; i < ProduceStackDepth; ++i)
      for (Hdl<int32_t> stack : {p_MemGram, p_MemRul, p_MemPos}) out.decisions.push_back((*stack)[i]);
    out.next = DrawRandom();
    return out;
  }
};

TEST_F(SubstitutionSweep, SweptPassesEqualSearchedOnes) {
  TEH[wAlphabet]->SetText("a b c d x y\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  const struct {
    const char* start;
    const char* rules;   // SUB subgrammars
  } rows[] = {
      // Rewrites and insertions after their symbol, between structure too.
      {"a b a c", "-----\rSUB\ra --> a b\rb --> a\r-----\rSUB\ra --> a b\rb --> a\r"},
      {"a _vel(60) c {a b, c a} a", "-----\rSUB\ra --> a b\rc --> d\r-----\rSUB\rb --> c c\rd --> x\r"},
      // Insertions before their symbol; a rewrite to nothing; a rule that changes nothing.
      {"a b c a", "-----\rSUB\ra --> x a\rb --> lambda\rc --> c\r"},
      // A draw between two rules at the first a, which the pass cache keeps; a rule of
      // weight 0 is never a candidate, and two rules at one pair of which one weighs 0.
      {"a c a b a c", "-----\rSUB\r<50> a --> x\r<50> a --> y\r<0> c --> d\r<0> b --> x\rb --> y\r"},
      {"a c a a", "-----\rSUB\r<50> a --> a x\r<50> a --> a y\r"},
      // Weights that fall at the end of each pass: passes follow one another while a
      // rule applies at the first symbol.
      {"c a", "-----\rSUB\rc --> c\r<3-1> a --> a b\r"},
      {"c a b b", "-----\rSUB\rc --> c\r<5-1> a b --> a a\r"},
      // A rule that is not plain: the whole pass is searched.
      {"a b a b", "-----\rSUB\r?1 a --> ?1 ?1\rb --> c\r"},
  };
  for (const auto& row : rows) {
    for (int seed : {1, 2, 3, 7}) {
      const Outcome swept = Derive(row.start, row.rules, seed, 0);
      ReleaseProduceStackSpace();
      const Outcome searched = Derive(row.start, row.rules, seed, 1);
      ReleaseProduceStackSpace();
      EXPECT_EQ(swept.item, searched.item) << row.rules << " seed " << seed;
      EXPECT_EQ(swept.decisions, searched.decisions) << row.rules << " seed " << seed;
      EXPECT_EQ(swept.next, searched.next) << row.rules << " seed " << seed;
    }
  }
}

// A long pass polls the user at every few stops, as the search does, and a stop
// request then ends the derivation.
TEST_F(SubstitutionSweep, ALongPassStaysInterruptible) {
  TEH[wAlphabet]->SetText("a b\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  std::string start;
  for (int k = 0; k < 200; ++k) start += "a b ";
  Grammar("S --> " + start + "\r-----\rSUB\ra --> b\rb --> a\r");
  EventState = ABORT;
  TokenArray* s = Work("S");
  int32_t length = LengthOf(s);
  int replay = 0;
  EXPECT_EQ(Compute(s, 1, Gram.number_gram, &length, &replay), ABORT);
  EventState = NO;
}

}  // namespace
