#include <string>
#include <vector>

#include "core/random.h"
#include "core/run_switches.h"
#include "grammar/candidate_rules.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/k_parameters.h"
#include "grammar/rule_plans.h"
#include "grammar/substitution_sweep.h"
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
    uint64_t swept = 0;               // stops the sweep made
  };

  Outcome Derive(const std::string& start, const std::string& subgrammars, int seed, int trace) {
    Grammar("S --> " + start + "\r" + subgrammars);
    Seed = seed;
    ResetRandom();
    TraceProduce = trace;
    const uint64_t before = FastRoads.swept;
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
    out.swept = FastRoads.swept - before;
    return out;
  }
};

TEST_F(SubstitutionSweep, SweptPassesEqualSearchedOnes) {
  TEH[wAlphabet]->SetText("a b c d x y\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  const struct {
    const char* start;
    const char* rules;   // SUB subgrammars
    bool sweeps = true;  // every rule is plain: the sweep makes some stops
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
      {"c a b b", "-----\rSUB\rc --> c\r<5-1> a b --> a a\r", false},
      // Leading negative elements: one before the string's start holds; a pair that
      // matches its own fails the rule there, also when the pass cache gives it, and
      // other rules of the pair are looked for then.
      {"b a b b", "-----\rSUB\r#b b --> #b c\ra --> a a\r"},
      {"y a x y a b y a", "-----\rSUB\r#x #y a --> #x #y b\rb --> y\r"},
      {"c a c b a a", "-----\rSUB\r#c a --> #c x\r<1> a --> y\r"},
      // Pairs found by their hash: notes, many of them, colliding.
      {"C4 D4 E4 C4 F4 G4 A4 B4 C5 D5 E5",
       "-----\rSUB\rC4 --> D4\rD4 --> E4 F4\rE4 --> lambda\rF4 --> G4\rG4 --> A4 B4\rA4 --> B4\rB4 --> C5\r"
       "C5 --> D5\rD5 --> E5\rE5 --> F5\rF5 --> G5\rG5 --> A5\rA5 --> B5\r"},
      // A rule that is not plain: the whole pass is searched.
      {"a b a b", "-----\rSUB\r?1 a --> ?1 ?1\rb --> c\r", false},
      {"a b a b", "-----\rSUB\r<K1=2> a --> b\rb --> c\r", false},
      {"a b a b", "-----\rSUB\ra b --> c\rb --> c\r", false},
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
      // The sweep is the road taken when the rules are plain, never with the trace on.
      EXPECT_EQ(swept.swept > 0, row.sweeps) << row.rules << " seed " << seed;
      EXPECT_EQ(searched.swept, 0u) << row.rules << " seed " << seed;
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

// The table of a subgrammar's rules by pair, from the rules as compiled: which
// subgrammars it serves, the rules it finds for a pair, and what a search finds there
// as the pass cache and the weights stand.
class SweepTable : public ComputeTest {
 protected:
  void Make(const std::string& rules) {
    Grammar("SUB\r" + rules);
    const int32_t n = (*Gram.p_subgram)[1].number_rule;
    plans_.Make(&Gram, 1, SUBtype, kProduction);
    table_.Make(&Gram, 1, n, plans_);
  }
  // The rules of the key for the pair, in rule order; empty when none.
  std::vector<int32_t> RulesOf(int kind, int32_t code, int32_t value) {
    std::vector<int32_t> out;
    const SweepRules::Key* key = table_.Find(kind, code, value);
    if (key == nullptr) return out;
    EXPECT_EQ(key->kind, kind);
    EXPECT_EQ(key->code, code);
    EXPECT_EQ(key->value, value);
    for (int32_t k = 0; k < key->count; ++k) out.push_back(table_.RuleAt(*key, k).irul);
    return out;
  }
  const RuleRec* Rules() const { return &Rule(1, 1); }
  RulePlans plans_;
  SweepRules table_;
  CandidateLists lists_;
};

TEST_F(SweepTable, ServesSubgrammarsOfPlainRulesOnly) {
  TEH[wAlphabet]->SetText("a b c d x y\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  const struct {
    const char* rules;
    bool usable;
  } rows[] = {
      {"a --> b\rb --> a\r", true},
      {"a --> a b\rb --> c\r", true},          // an insertion after its symbol
      {"a --> x a\rb --> y b\r", true},         // rewrites that keep their symbol
      {"#b b --> #b c\r#a #b c --> #a #b d\r", true},
      {"#- b --> #- c\r", true},                 // the silence, whose index is the value of "?"
      {"#? b --> #? c\r", false},
      {"#x #? b --> #x #? c\r", false},        // "?" among several
      {"#x a --> #x a b\r", false},              // an insertion with a negative element
      {"(c) #x a --> #x b\r", false},
      {"#x a (c) --> #x b\r", false},
      {"? --> a\r", false},
      {"#x b --> #y c\r", false},               // the negative element is rewritten
      {"#x b c --> #x d\r", false},
      {"? b --> c\r", false},
      {"a b --> c\r", false},
      {"(c) a --> b\r", false},
      {"/f/ a --> b\r", false},
      {"<K1=2> a --> b\r", false},
      {"<5-1> a --> b\r", true},                 // a weight that falls at the pass's end
      {"a --> (= b) c\r", false},
      {"a --> _retro b c\r", false},
  };
  for (const auto& row : rows) {
    Make(row.rules);
    EXPECT_EQ(table_.Usable(), row.usable) << row.rules;
  }
  // Nor a rule that jumps, has a failure target or repeats, which the compiler refuses
  // under SUB anyway; a repetition by the first K parameter and by the last one too.
  for (int tweak = 0; tweak < 8; ++tweak) {
    Grammar("SUB\ra --> b\r");
    RuleRec& rule = Rule(1, 1);
    if (tweak == 0) rule.gotogram = 1;
    if (tweak == 1) rule.failedgram = 1;
    if (tweak == 2) rule.repeat = 1;
    if (tweak == 3) rule.repeatcontrol = 1;
    if (tweak == 4) rule.repeatcontrol = MAXPARAMCTRL;
    if (tweak == 5) rule.tools[0] = 1;   // a procedure before the rule is applied
    if (tweak == 6) rule.tools[0] = 2;   // and after it
    if (tweak == 7) rule.destru = 1;
    plans_.Make(&Gram, 1, SUBtype, kProduction);
    table_.Make(&Gram, 1, 1, plans_);
    EXPECT_FALSE(table_.Usable()) << "tweak " << tweak;
  }
  // The table is of the production: the plans of an analysis serve it not.
  Grammar("SUB\ra --> b\r");
  plans_.Make(&Gram, 1, SUBtype, kAnalysis);
  table_.Make(&Gram, 1, 1, plans_);
  EXPECT_FALSE(table_.Usable());
  // A grammar compiled anew has other rules: a table of the old one serves no more.
  Make("a --> b\r");
  ASSERT_TRUE(table_.Usable());
  Grammar("SUB\ra --> b\r");
  EXPECT_FALSE(table_.Usable());
  table_.Clear();
  EXPECT_FALSE(table_.Usable());
  // So does a glossary compiled or released meanwhile, which shares the variables.
  const int glossary = CompiledGl;
  for (int made : {0, 1}) {
    CompiledGl = made;
    Make("a --> b\r");
    EXPECT_TRUE(table_.Usable());
    CompiledGl = !made;
    EXPECT_FALSE(table_.Usable());
  }
  CompiledGl = glossary;
}

TEST_F(SweepTable, FindsTheRulesOfAPairAndWhatASearchFindsThere) {
  TEH[wAlphabet]->SetText("a b c d x y\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  // Terminals by index; notes by their hash, many of them so that some collide.
  std::string rules = "a --> b\r<2> a --> c\rd --> d x\rx --> x\r#y b --> #y c\r";
  const char* notes[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5", "F5", "G5", "A5", "B5"};
  for (const char* n : notes) rules += std::string(n) + " --> a\r";
  Make(rules);
  ASSERT_TRUE(table_.Usable());
  const int32_t a = 2, b = 3, d = 5, x = 6, y = 7;   // terminal indexes
  EXPECT_EQ(RulesOf(kSubRewrites, T3, a), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(RulesOf(kSubRewrites, T3, b), std::vector<int32_t>{5});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, d), std::vector<int32_t>{});   // d --> d x inserts after d
  EXPECT_EQ(RulesOf(kSubInsertions, T3, d), std::vector<int32_t>{3});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, x), std::vector<int32_t>{4});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, y), std::vector<int32_t>{});
  EXPECT_EQ(RulesOf(kSubRewrites, T4, 1), std::vector<int32_t>{});
  for (int i = 0; i < 14; ++i) {
    const TokenArray left = Rule(1, 6 + i).p_leftarg;
    ASSERT_EQ((*left)[0], T25) << notes[i];
    const int32_t key = (*left)[1];
    EXPECT_EQ(RulesOf(kSubRewrites, T25, key), std::vector<int32_t>{6 + i}) << notes[i];
    EXPECT_EQ(RulesOf(kSubInsertions, T25, key), std::vector<int32_t>{}) << notes[i];
    EXPECT_EQ(RulesOf(kSubRewrites, T25, key + 1 + 127), std::vector<int32_t>{});
  }
  const SweepRules::Rule* negative = table_.Numbered(5);
  ASSERT_NE(negative, nullptr);
  EXPECT_EQ(negative->negatives, 1);
  EXPECT_EQ(table_.Numbered(0), nullptr);
  EXPECT_EQ(table_.Numbered(99), nullptr);
  EXPECT_EQ(table_.InsertionOffset(), 2);
  EXPECT_EQ(table_.MostWritten(), 4);

  // Two rules for a: the search must choose; one rule for b: it applies. The cache
  // counts only the rules applied in the pass.
  ASSERT_EQ(lists_.Make(24), OK);
  (*lists_.cache)[0] = 2;
  table_.Sync(lists_.cache, 0, Rules());
  EXPECT_TRUE(table_.Find(kSubRewrites, T3, a)->slow);
  SweepRules::Key* kb = table_.Find(kSubRewrites, T3, b);
  EXPECT_FALSE(kb->slow);
  ASSERT_NE(kb->rule, nullptr);
  EXPECT_EQ(kb->rule->irul, 5);
  EXPECT_EQ(kb->weight, 127);
  EXPECT_FALSE(kb->fromcache);
  // The pass cache gives rule 2 for a: it is the one, at its weight.
  (*lists_.cache)[0] = 2;
  Rule(1, 2).currweight = 40;
  table_.Sync(lists_.cache, 1, Rules());
  SweepRules::Key* ka = table_.Find(kSubRewrites, T3, a);
  EXPECT_FALSE(ka->slow);
  ASSERT_NE(ka->rule, nullptr);
  EXPECT_EQ(ka->rule->irul, 2);
  EXPECT_TRUE(ka->fromcache);
  EXPECT_EQ(ka->weight, 40);
  // Down to 1 it is still the one; at 0 the search looks at the others again.
  Rule(1, 2).currweight = 1;
  table_.Resolve(Rules());
  EXPECT_FALSE(table_.Find(kSubRewrites, T3, a)->slow);
  EXPECT_EQ(table_.Find(kSubRewrites, T3, a)->weight, 1);
  Rule(1, 2).currweight = 0;
  table_.Resolve(Rules());
  EXPECT_TRUE(table_.Find(kSubRewrites, T3, a)->slow);
  EXPECT_EQ(table_.Find(kSubRewrites, T3, a)->rule, nullptr);
  // The first rule of the subgrammar cached, then a rule of another pair before it.
  (*lists_.cache)[0] = 1;
  table_.Sync(lists_.cache, 1, Rules());
  ASSERT_NE(table_.Find(kSubRewrites, T3, a)->rule, nullptr);
  EXPECT_EQ(table_.Find(kSubRewrites, T3, a)->rule->irul, 1);
  (*lists_.cache)[0] = 4;
  (*lists_.cache)[1] = 2;
  (*lists_.cache)[2] = 1;
  Rule(1, 2).currweight = 3;
  table_.Sync(lists_.cache, 3, Rules());
  ASSERT_NE(table_.Find(kSubRewrites, T3, a)->rule, nullptr);
  EXPECT_EQ(table_.Find(kSubRewrites, T3, a)->rule->irul, 2);
  EXPECT_EQ(table_.Find(kSubRewrites, T3, x)->cached, 4);
  // A rule for analysis only is no candidate of the production.
  Rule(1, 5).operator_ = 2;
  table_.Sync(lists_.cache, 0, Rules());
  EXPECT_EQ(table_.Find(kSubRewrites, T3, b)->rule, nullptr);
  Rule(1, 5).operator_ = 1;
  // A single rule of weight 0 is no candidate: nothing applies there.
  Rule(1, 5).currweight = 0;
  table_.Resolve(Rules());
  kb = table_.Find(kSubRewrites, T3, b);
  EXPECT_FALSE(kb->slow);
  EXPECT_EQ(kb->rule, nullptr);
  // A rule put into the cache during the pass is the key's from then on.
  Rule(1, 4).currweight = 127;
  table_.Sync(lists_.cache, 0, Rules());
  SweepRules::Key* kx = table_.Find(kSubRewrites, T3, x);
  ASSERT_NE(kx->rule, nullptr);
  SweepRules::Cached(kx);
  EXPECT_TRUE(kx->fromcache);
  EXPECT_EQ(kx->cached, 4);

  // A pair rewritten and inserted after is a key of each kind; a variable and a
  // terminal of the same index are two pairs. The most a pass writes for one pair: the
  // longest rewrite and the longest insertion.
  Make("X --> a\rY --> b c d\ra --> b\rd --> y\rd --> d x y\r");
  ASSERT_TRUE(table_.Usable());
  EXPECT_EQ(RulesOf(kSubRewrites, T4, 1), std::vector<int32_t>{1});
  EXPECT_EQ(RulesOf(kSubRewrites, T4, 2), std::vector<int32_t>{2});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, 2), std::vector<int32_t>{3});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, 5), std::vector<int32_t>{4});
  EXPECT_EQ(RulesOf(kSubInsertions, T3, 5), std::vector<int32_t>{5});
  EXPECT_EQ(table_.MostWritten(), 6 + 4);
  // A subgrammar of rewrites alone writes its longest rewrite, at least the pair it passes.
  Make("a --> b c d\r");
  EXPECT_EQ(table_.MostWritten(), 6);
  Make("a --> lambda\r");
  EXPECT_EQ(table_.MostWritten(), 2);
  EXPECT_EQ(table_.InsertionOffset(), 0);
  // The prolongation is terminal 0.
  Make("_ --> a\r");
  EXPECT_EQ(RulesOf(kSubRewrites, T3, 0), std::vector<int32_t>{1});
}

TEST_F(SweepTable, ATerminalAndANoteOfTheSameNumberAreTwoPairs) {
  std::string alphabet;
  for (int k = 0; k < 130; ++k) alphabet += "t" + std::to_string(k) + " ";
  TEH[wAlphabet]->SetText(alphabet + "\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  Make("C4 --> t1\r");
  const int32_t key = (*Rule(1, 1).p_leftarg)[1];
  ASSERT_GE(key, 2);
  ASSERT_LT(key, 130);
  // The terminal whose index is the note's key, after the note and before it.
  const std::string terminal = "t" + std::to_string(key - 2) + " --> t2\r";
  Make("C4 --> t1\r" + terminal);
  ASSERT_TRUE(table_.Usable());
  EXPECT_EQ(RulesOf(kSubRewrites, T25, key), std::vector<int32_t>{1});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, key), std::vector<int32_t>{2});
  Make(terminal + "C4 --> t1\r");
  EXPECT_EQ(RulesOf(kSubRewrites, T25, key), std::vector<int32_t>{2});
  EXPECT_EQ(RulesOf(kSubRewrites, T3, key), std::vector<int32_t>{1});
  // Two rules of a note, the second cached: the key found by the hash is the cached one.
  Make("C4 --> t1\r<2> C4 --> t2\r");
  ASSERT_EQ(lists_.Make(4), OK);
  (*lists_.cache)[0] = 2;
  table_.Sync(lists_.cache, 1, Rules());
  const SweepRules::Key* note = table_.Find(kSubRewrites, T25, key);
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->fromcache);
  ASSERT_NE(note->rule, nullptr);
  EXPECT_EQ(note->rule->irul, 2);
  // Two notes whose pairs take the same slot of the table's hash: the second finds the
  // first's slot taken and goes on; both are found.
  Make("C3 --> t1\rD#3 --> t2\r");
  ASSERT_EQ((*Rule(1, 1).p_leftarg)[1], 48);
  ASSERT_EQ((*Rule(1, 2).p_leftarg)[1], 51);
  EXPECT_EQ(RulesOf(kSubRewrites, T25, 48), std::vector<int32_t>{1});
  EXPECT_EQ(RulesOf(kSubRewrites, T25, 51), std::vector<int32_t>{2});
  Make("C4 --> t1\rt" + std::to_string(key - 2) + " --> t2\r");
  int32_t terminals = 0;
  SweepRules::Key* const* byterminal = table_.Terminals(kSubRewrites, &terminals);
  ASSERT_GT(terminals, key);
  ASSERT_NE(byterminal[key], nullptr);
  EXPECT_EQ(byterminal[key]->code, T3);
}

}  // namespace
