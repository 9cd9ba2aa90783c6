#include <map>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "grammar/item_printer.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "midi/midi_driver.h"
#include "platform/clock.h"
#include "scripts/execution.h"
#include "tests/grammar/compute_fixture.h"

namespace {

// Grammars compiled from their text in the Grammar window, start strings encoded,
// derived with Compute and printed back with the item printer.
class Derivation : public ComputeTest {
 protected:
  // The start string derived through every subgrammar, printed.
  std::string Derive(const std::string& start, int expected = OK, int replay = 0) {
    TokenArray* s = Work(start);
    int32_t length = LengthOf(s);
    EXPECT_EQ(Compute(s, 1, Gram.number_gram, &length, &replay), expected) << start;
    EXPECT_EQ(length, LengthOf(s));
    return Printed(s);
  }
  // The decisions recorded, as "gram:rule:pos" each.
  static std::string Decisions() {
    std::string out;
    for (int32_t i = 0; i < ProduceStackDepth; ++i) {
      if (!out.empty()) out += ' ';
      out += std::to_string((*p_MemGram)[i]) + ":" + std::to_string((*p_MemRul)[i]) + ":" +
             std::to_string((*p_MemPos)[i]);
    }
    return out;
  }
};

TEST_F(Derivation, EverySubgrammarTypeGivesItsItem) {
  struct Case {
    const char* grammar;
    const char* start;
    const char* item;
  } cases[] = {
      // ORD: the first applicable rule in rule order, at every step.
      {"ORD\rS --> A B\rA --> a\rA --> b\rB --> c\r", "S", "a c"},
      // LIN: the leftmost occurrence wins ("b a" is never rewritten).
      {"LIN\ra b --> c\rb a --> d\r", "a b a", "c a"},
      // POSLONG: the leftmost, then the longest match.
      {"POSLONG\ra --> x\ra b --> y\r", "a b", "y"},
      // SUB: one pass of substitutions at every position.
      {"SUB\ra --> c d\rb --> y\r", "a b a x", "c d y c d x"},
      // SUB rules whose target keeps their source (a shared start, or all of it).
      {"SUB\ra b --> a c b\r", "a b a b", "a c b a c b"},
      {"SUB\ra --> a\rb --> b\r", "a b a", "a b a"},
      // The shared start and end may not overlap, and a shared start still
      // applies to the last symbol.
      {"SUB\ra --> a a\r", "a a", "a a a a"},
      {"SUB\ra --> a b\r", "a a", "a b a b"},
      {"SUB\ra --> b a\r", "a a", "b a b a"},
      {"SUB\ra b a --> a\r", "a b a", "a"},
      {"SUB\ra a --> a\r", "a a b", "a b"},
      // SUB1: goes on from the rule last applied, never back.
      {"SUB1\ra --> b\rb --> c\rc --> a\r", "a", "a"},
      // TEM derives as RND does.
      {"TEM\rS --> a b\r", "S", "a b"},
      // Several subgrammars in sequence.
      {"S --> A B\r-----\rA --> B c\r-----\rB --> d\r", "S", "d c d"},
      // A substitution pass stops at every symbol, notes included, and passes the
      // controls by (one pass: the weight is down to 0 after it).
      {"SUB\r<1-1> ? --> x\r", "b _transpose(1) C4", "x _transpose(1) x"},
  };
  for (const Case& c : cases) {
    Grammar(c.grammar);
    EXPECT_EQ(Derive(c.start), c.item) << c.grammar;
    EXPECT_EQ(CompleteDecisions, 1);
  }
}

TEST_F(Derivation, WeightsThatDecreaseRetireTheirRule) {
  // Weight 2 falling by 1 at each use: two X become a, the third finds only X --> b.
  Grammar("S --> X X X\r-----\rORD\r<2-1> X --> a\rX --> b\r");
  EXPECT_EQ(Derive("S"), "a a b");
  EXPECT_EQ(Rule(2, 1).currweight, 0);
  EXPECT_EQ(Decisions(), "1:1:0 2:1:0 2:1:2 2:2:4");
}

TEST_F(Derivation, LeftAndRightModesChooseTheOccurrence) {
  Grammar("S --> X X X\r-----\rORD\r<1-1> LEFT X --> a\rX --> b\r");
  EXPECT_EQ(Derive("S"), "a b b");
  Grammar("S --> X X X\r-----\rORD\r<1-1> RIGHT X --> a\rX --> b\r");
  EXPECT_EQ(Derive("S"), "b b a");
  // The decision holds the place of the rewrite, not the leftmost match.
  EXPECT_EQ(Decisions(), "1:1:0 2:1:4 2:2:0 2:2:2");
}

TEST_F(Derivation, FlagsChooseAndChangeRules) {
  // S sets f to 1; the flagged rule takes one X and brings f back to 0.
  Grammar("S --> X X X /f=1/\r-----\rLEFT /f/ X --> a /f-1/\rLEFT /f=0/ X --> b\r");
  EXPECT_EQ(Derive("S"), "a b b");
  EXPECT_EQ((*p_Flag)[1], 0);
}

TEST_F(Derivation, GotoJumpsToItsSubgrammar) {
  // Subgrammar 2 is jumped over; the ones after the target follow.
  Grammar("S --> A B _goto(3,1)\r-----\rA --> b\rB --> b\r-----\rA --> c\r-----\rB --> d\r");
  EXPECT_EQ(Derive("S"), "c d");
  EXPECT_EQ(Decisions(), "1:1:0 3:1:0 4:1:2");
}

TEST_F(Derivation, FailedFollowsItsTargetWhenTheRuleDoesNotApply) {
  // The jump asks for rule 2:1, which finds no B: its _failed target takes over.
  Grammar("S --> A _goto(2,1)\r-----\rB --> b _failed(3,1)\rA --> a\r-----\rA --> c\r");
  EXPECT_EQ(Derive("S"), "c");
  // A _failed chain that never finds its argument ends in the ordinary search.
  Grammar("S --> A _goto(2,1)\r-----\rB --> b _failed(2,2)\rC --> b _failed(2,1)\rA --> a\r");
  EXPECT_EQ(Derive("S"), "a");
  // Two subgrammars whose _failed targets send each other back and forth, applying
  // nothing: the jumping stops and the derivation ends with the item as it stands.
  Grammar("S --> A _goto(2,1)\r-----\rB --> b _failed(3,1)\rA --> a\r-----\rC --> c _failed(2,1)\r");
  EXPECT_EQ(Derive("S"), "A");
  EXPECT_EQ(Decisions(), "1:1:0");
}

TEST_F(Derivation, RepeatAppliesTheRuleAgainWithoutANewChoice) {
  // Weight 1 falls to 0 once, yet the rule is applied three times in a row.
  Grammar("S --> X X X X X\r-----\rORD\r<1-1> LEFT X --> a _repeat(3)\rX --> b\r");
  EXPECT_EQ(Derive("S"), "a a a b b");
  EXPECT_EQ(Rule(2, 1).currweight, 0);
  // A repetition whose argument is gone follows the rule's _goto: Y --> b is never used.
  Grammar("S --> X X Y\r-----\rORD\rX --> a _repeat(5) _goto(3,1)\rY --> b\r-----\rY --> c\r");
  EXPECT_EQ(Derive("S"), "a a c");
}

TEST_F(Derivation, SerialToolsRotateAndReverse) {
  Grammar("S --> _rotate(1) a b c\r");
  EXPECT_EQ(Derive("S"), "b c a");
  Grammar("S --> _rotate(-1) a b c\r");
  EXPECT_EQ(Derive("S"), "c a b");
  Grammar("S --> _retro a b c\r");
  EXPECT_EQ(Derive("S"), "c b a");
  EXPECT_EQ(NeedZouleb, 0);
  // Prolongations move with their symbol; braces are reversed inside.
  Grammar("S --> _retro a _ b {c d}\r");
  EXPECT_EQ(Derive("S"), "{d c} b a _");
}

TEST_F(Derivation, RandomOrderWithAFixedSeedRepeatsAndIsReplayed) {
  Grammar("S --> _srand(5) _rndseq a b c d x y\r");
  Seed = 1;
  const std::string first = Derive("S");
  EXPECT_EQ(first, "_srand(5) y c a b d x");   // the seed token stays
  EXPECT_EQ(ProduceStackDepth, 7);   // the rule, then six places of the shuffle
  // The same seed gives the same order, whatever the generator did before.
  DrawRandom();
  EXPECT_EQ(Derive("S"), first);
  // A replay takes the places from the decisions, not from the generator.
  Seed = 77;
  ResetRandom();
  EXPECT_EQ(Derive("S", OK, 1), first);
}

TEST_F(Derivation, ReplayReproducesTheRecordedDecisions) {
  Grammar("S --> X X X X X X\r-----\rX --> a\rX --> b\rX --> c\r");
  Seed = 3;
  ResetRandom();
  const std::string item = Derive("S");
  const std::string decisions = Decisions();
  EXPECT_EQ(ProduceStackDepth, 7);
  for (int seed : {4, 5, 6}) {
    Seed = seed;
    ResetRandom();
    EXPECT_EQ(Derive("S", OK, 1), item);
    EXPECT_EQ(Decisions(), decisions);
  }
}

TEST_F(Derivation, AReplayPastItsDecisionsAsksHowToGoOn) {
  Grammar("S --> X X X\r-----\rORD\rX --> a\r");
  EXPECT_EQ(Derive("S"), "a a a");
  ProduceStackDepth = 2;   // S and the first X only
  CompleteDecisions = 0;
  responder.ExpectQuestion("End of known computation.\rContinue", 1);
  responder.ExpectQuestion("Choose candidate rules", 1);   // No
  EXPECT_EQ(Derive("S", OK, 1), "a a a");
  EXPECT_EQ(PlanProduce, 0);
  EXPECT_EQ(ProduceStackDepth, 4);   // the steps after the replay are recorded
  // No: the derivation stops there.
  ProduceStackDepth = 2;
  CompleteDecisions = 0;
  responder.ExpectQuestion("End of known computation.\rContinue", 2);
  EXPECT_EQ(Derive("S", 0, 1), "a X X");
  // Lost decisions can't be replayed.
  ProduceStackDepth = -1;
  responder.ExpectAlert("Can't repeat: more than 200 computations");
  EXPECT_EQ(Derive("S", 0, 1), "S");
}

TEST_F(Derivation, TheTimeLimitEndsTheDerivation) {
  Grammar("S --> A\r-----\rA --> a\r");
  LimCompute = 1;
  OutMIDI = 1;
  TimeMax = 1000;   // ms
  int replay = 0;
  int jumpgram = 0, jumprule = 0;
  TokenArray* s = Work("S");
  int32_t length = LengthOf(s);
  ASSERT_EQ(MakeComputeSpace(kDeftMaxDeriv), OK);
  Tstart = GetDriverTime();
  plat::AdvanceClock(2000000);
  // Outside an improvisation it is an alert, and the derivation ends.
  responder.ExpectAlert("Max time elapsed!");
  EXPECT_EQ(ComputeInGram(s, &Gram, 1, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule), ABORT);
  // While improvising every subgrammar ends at its first step, the item as it stands.
  Improvize = 1;
  EXPECT_EQ(ComputeInGram(s, &Gram, 1, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule), OK);
  EXPECT_EQ(ComputeInGram(s, &Gram, 2, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule), OK);
  EXPECT_EQ(Printed(s), "S");
  // Within the limit the derivation goes on.
  Tstart = GetDriverTime();
  EXPECT_EQ(ComputeInGram(s, &Gram, 1, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule), OK);
  EXPECT_EQ(Printed(s), "A");
  // The limit is counted in the driver clock's own units: half of it has passed.
  Time_res = 1;
  Tstart = GetDriverTime();
  plat::AdvanceClock(500000);
  EXPECT_EQ(ComputeInGram(s, &Gram, 2, 0, &length, 0, &replay, 1, 0, &jumpgram, &jumprule), OK);
  EXPECT_EQ(Printed(s), "a");
}

TEST_F(Derivation, EqualWeightsDrawEveryApplicableRuleWithEqualChance) {
  // Rule 1's flag test fails and rule 2 serves analysis only: neither may be drawn.
  // Rules 3 to 5 share the work evenly.
  std::string x;
  for (int i = 0; i < 300; ++i) x += " X";
  Grammar("S -->" + x + "\r-----\r/f/ X --> a\rX <-- b\rX --> c\rX --> d\rX --> x\r");
  const std::string item = Derive("S");
  std::map<std::string, int> count;
  for (std::size_t i = 0; i < item.size(); i += 2) ++count[item.substr(i, 1)];
  EXPECT_EQ(count["a"] + count["b"], 0);
  EXPECT_EQ(count["c"] + count["d"] + count["x"], 300);
  for (const char* t : {"c", "d", "x"}) {
    EXPECT_GT(count[t], 70) << t;
    EXPECT_LT(count[t], 130) << t;
  }
}

TEST_F(Derivation, PlanningListsTheCandidatesAndTakesTheOneSelected) {
  Grammar("S --> X\r-----\rX --> a\rX --> b\r");
  PlanProduce = 1;
  SetButtons(1);
  // Nobody changes the selection: the first candidate, selected for the user, is taken.
  EXPECT_EQ(Derive("S"), "a");
  const std::string trace = Trace();
  EXPECT_NE(trace.find("\rChoice:\rCandidate: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("Only one candidate rule…"), std::string::npos) << trace;
  EXPECT_EQ(ClickRuleOn, 0);
}

TEST_F(Derivation, TraceShowsTheStepsAndTheirDecisions) {
  Grammar("S --> A\r-----\rA --> a\r");
  TraceProduce = 1;
  EXPECT_EQ(Derive("S"), "a");
  const std::string trace = Trace();
  EXPECT_NE(trace.find("\r// Subgrammar 1/2\r[Step #1] Selected: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("\r// Subgrammar 2/2\r[Step #2] Selected: "), std::string::npos) << trace;
}

TEST_F(Derivation, DisplayChangedByAProcedureIsRestored) {
  Grammar("_showon\rS --> A\r-----\r_showoff\rA --> a\r");
  DisplayProduce = 0;
  EXPECT_EQ(Derive("S"), "a");
  EXPECT_EQ(DisplayProduce, 0);
  EXPECT_NE(Trace().find("A"), std::string::npos);   // shown while it was on
}

TEST_F(Derivation, ARefusedBufferEnlargementOffersTheNextSubgrammar) {
  Grammar("S --> a a a a a a a a a a\r-----\rS --> b\r");
  UseBufferLimit = 1;
  BufferSize = 8;
  responder.ExpectQuestion("Buffer limit reached. Expand buffer and continue", 1);   // No
  responder.ExpectQuestion("Jump to subgrammar #2", 2);
  EXPECT_EQ(Derive("S", 0), "S");
}

}  // namespace
