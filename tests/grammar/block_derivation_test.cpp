// A long work string outside SUB is derived in blocks that keep the places of the
// pairs the rules look for. The blocks must hold what the flat array would, and a
// derivation or an analysis made on them the same items, decisions, draws, weights
// and messages as one made on the flat array.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/run_switches.h"
#include "grammar/analysis.h"
#include "grammar/block_string.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/rewriting.h"
#include "tests/grammar/compute_fixture.h"

namespace {

class BlockStrings : public QmTest {};

// The random placement's draws on a flat array, from word `from`, until the pair
// (code, value) stands at the position + at: that position or -1; *p_tries counts the draws.
int32_t FlatDraws(const std::vector<int32_t>& flat, int32_t code, int32_t value, int32_t from, int32_t at, int limit,
                  int* p_tries) {
  const int32_t length = static_cast<int32_t>(flat.size());
  *p_tries = 0;
  while (*p_tries < limit) {
    ++*p_tries;
    const double r = static_cast<double>(DrawRandom()) / 2147483647.0;
    const int32_t p = static_cast<int32_t>(from + 2 * static_cast<int64_t>(static_cast<double>(length - from - 1) * r * 0.5));
    if (p + at + 1 < length && flat[static_cast<std::size_t>(p + at)] == code &&
        flat[static_cast<std::size_t>(p + at) + 1] == value)
      return p;
  }
  return -1;
}

// The blocks against a flat copy, through edits of every size at every place.
TEST_F(BlockStrings, EditsAndSearchesMatchAFlatArray) {
  const std::vector<TokenPair> keys = {{T3, 2}, {T4, 1}, {T0, 12}, {T3, 9}};
  std::vector<int32_t> flat;
  for (int i = 0; i < 3000; ++i) {
    flat.push_back(i % 5 == 0 ? T4 : T3);
    flat.push_back(i % 5 == 0 ? 1 : 2 + i % 7);
  }
  TokenArray a = GiveSpaceFor<int32_t>(static_cast<int64_t>(flat.size()) + 2);
  ASSERT_NE(a, nullptr);
  std::copy(flat.begin(), flat.end(), *a);
  BlockString s;
  ASSERT_EQ(s.Load(a, static_cast<int32_t>(flat.size()), keys), OK);
  SeedRandom(5);
  auto check = [&](int edit) {
    ASSERT_EQ(s.Length(), static_cast<int32_t>(flat.size())) << edit;
    ASSERT_EQ(s.WriteTo(&a), OK);
    for (std::size_t i = 0; i < flat.size(); ++i) ASSERT_EQ((*a)[i], flat[i]) << edit << " word " << i;
    EXPECT_EQ((*a)[flat.size()], kEndMark);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      std::vector<int32_t> at;
      for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
        if (flat[i] == keys[k].code && flat[i + 1] == keys[k].value) at.push_back(static_cast<int32_t>(i));
      const int key = s.KeyOf(keys[k].code, keys[k].value);
      ASSERT_EQ(key, static_cast<int>(k));
      EXPECT_EQ(s.First(key), at.empty() ? -1 : at.front()) << edit << " key " << k;
      EXPECT_EQ(s.Last(key), at.empty() ? -1 : at.back()) << edit << " key " << k;
      for (int32_t from : {0, 2, (static_cast<int32_t>(flat.size()) / 2) & ~1, static_cast<int32_t>(flat.size()) - 2}) {
        const auto next = std::lower_bound(at.begin(), at.end(), from);
        EXPECT_EQ(s.Next(key, from), next == at.end() ? -1 : *next) << edit << " key " << k << " from " << from;
        const auto previous = std::upper_bound(at.begin(), at.end(), from);
        EXPECT_EQ(s.Previous(key, from), previous == at.begin() ? -1 : *(previous - 1)) << edit << " key " << k;
        if (from >= 0 && from < s.Length()) {
          EXPECT_EQ(s.KeyAt(from, key), std::binary_search(at.begin(), at.end(), from));
        }
      }
    }
  };
  // The draws of a random placement, as the flat rewrite makes them, from the first
  // occurrence of each key; the key of few places among many words, too.
  auto draws = [&](int edit) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const int key = s.KeyOf(keys[k].code, keys[k].value);
      const int32_t from = s.First(key);
      if (from < 0) continue;
      const uint64_t seed = static_cast<uint64_t>(edit) * 31 + k;
      SeedRandom(static_cast<uint32_t>(seed));
      int tries = 0;
      const int32_t got = s.DrawUntilKey(key, 0, from, &tries, 100000);
      const int32_t after = DrawRandom();
      SeedRandom(static_cast<uint32_t>(seed));
      int wanted = 0;
      const int32_t want = FlatDraws(flat, keys[k].code, keys[k].value, from, 0, 100000, &wanted);
      EXPECT_EQ(got, want) << edit << " key " << k;
      EXPECT_EQ(tries, wanted) << edit << " key " << k;
      EXPECT_EQ(after, DrawRandom()) << edit << " key " << k;
    }
  };
  check(-1);
  draws(-1);
  for (int edit = 0; edit < 300 && !testing::Test::HasFailure(); ++edit) {
    const int32_t pairs = static_cast<int32_t>(flat.size() / 2);
    const int32_t start = 2 * (DrawRandom() % (pairs + 1));
    // Small rewrites mostly; now and then one that spans blocks or fills several.
    const int32_t most = edit % 25 == 0 ? 1500 : 6;
    int32_t removed = 2 * (DrawRandom() % (most + 1));
    if (start + removed > static_cast<int32_t>(flat.size())) removed = static_cast<int32_t>(flat.size()) - start;
    std::vector<int32_t> words;
    const int32_t added = DrawRandom() % (edit % 30 == 0 ? 1400 : 8);
    for (int32_t i = 0; i < added; ++i) {
      const int32_t kind = DrawRandom() % 4;
      words.push_back(kind == 0 ? T4 : kind == 1 ? T0 : T3);
      words.push_back(kind == 0 ? 1 : kind == 1 ? 12 : 2 + DrawRandom() % 9);
    }
    ASSERT_EQ(s.Replace(start, removed, words.data(), static_cast<int32_t>(words.size())), OK);
    flat.erase(flat.begin() + start, flat.begin() + start + removed);
    flat.insert(flat.begin() + start, words.begin(), words.end());
    check(edit);
    if (edit % 10 == 0) draws(edit);
  }
  // Everything removed, then a little written into the one block left.
  ASSERT_EQ(s.Replace(0, s.Length(), nullptr, 0), OK);
  flat.clear();
  check(1000);
  const int32_t two[] = {T3, 2, T4, 1};
  ASSERT_EQ(s.Replace(0, 0, two, 4), OK);
  flat.assign(two, two + 4);
  check(1001);
  // Words outside the string, or half a pair, are refused and change nothing.
  EXPECT_EQ(s.Replace(2, 4, two, 2), ABORT);
  EXPECT_EQ(s.Replace(1, 0, two, 2), ABORT);
  EXPECT_EQ(s.Replace(0, 0, two, 3), ABORT);
  check(1002);
  MyDisposeHandle(&a);
}

// A rare pair among many: its places are looked up in a table of their own, with the
// same draws as the flat rewrite's, from the string's start and from within it.
TEST_F(BlockStrings, DrawsFindARarePairWhereTheFlatRewriteDoes) {
  std::vector<int32_t> flat;
  for (int i = 0; i < 40000; ++i) {
    const bool rare = i == 3 || i == 9000 || i == 20001 || i == 39999;
    flat.push_back(T3);
    flat.push_back(rare ? 77 : 1 + i % 5);
  }
  TokenArray a = GiveSpaceFor<int32_t>(static_cast<int64_t>(flat.size()) + 2);
  ASSERT_NE(a, nullptr);
  std::copy(flat.begin(), flat.end(), *a);
  BlockString s;
  ASSERT_EQ(s.Load(a, static_cast<int32_t>(flat.size()), {{T3, 77}, {T3, 2}}), OK);
  const int32_t length = static_cast<int32_t>(flat.size());
  for (const int key : {s.KeyOf(T3, 77), s.KeyOf(T3, 2)}) {
    for (const int32_t from : {0, 18002, 40002, length - 2}) {
      for (const int at : {0, 2}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
          SeedRandom(seed);
          int tries = 0;
          const int32_t got = s.DrawUntilKey(key, at, from, &tries, 100000);
          const int32_t after = DrawRandom();
          SeedRandom(seed);
          int wanted = 0;
          const int32_t want = FlatDraws(flat, T3, key == s.KeyOf(T3, 77) ? 77 : 2, from, at, 100000, &wanted);
          EXPECT_EQ(got, want) << key << " from " << from << " at " << at << " seed " << seed;
          EXPECT_EQ(tries, wanted) << key << " from " << from << " at " << at << " seed " << seed;
          EXPECT_EQ(after, DrawRandom()) << key << " from " << from;
        }
      }
    }
  }
  MyDisposeHandle(&a);
}

// Keys of few places in a long string keep them as bits through the rewrites: the
// draws stay those of the flat rewrite after rewrites that lengthen, shorten or keep
// the string, when a key becomes too frequent for a list and when it is rare again.
TEST_F(BlockStrings, DrawsAmongFewPlacesFollowTheRewrites) {
  std::vector<int32_t> flat;
  for (int i = 0; i < 20000; ++i) {
    flat.push_back(T3);
    flat.push_back(i % 500 == 7 ? 77 : i % 80 == 5 ? 78 : 1 + i % 5);
  }
  const TokenPair keys[] = {{T3, 77}, {T3, 78}, {T3, 3}};
  TokenArray a = GiveSpaceFor<int32_t>(static_cast<int64_t>(flat.size()) + 2);
  ASSERT_NE(a, nullptr);
  std::copy(flat.begin(), flat.end(), *a);
  BlockString s;
  ASSERT_EQ(s.Load(a, static_cast<int32_t>(flat.size()), {keys[0], keys[1], keys[2]}), OK);
  SeedRandom(11);
  int32_t crowd = -1;   // where a crowd of 77s was written
  for (int edit = 0; edit < 500 && !testing::Test::HasFailure(); ++edit) {
    const int32_t pairs = static_cast<int32_t>(flat.size() / 2);
    int32_t start = 2 * (DrawRandom() % pairs);
    int32_t removed = 2 * (DrawRandom() % 4);
    if (start + removed > static_cast<int32_t>(flat.size())) removed = static_cast<int32_t>(flat.size()) - start;
    std::vector<int32_t> words;
    const int32_t added = DrawRandom() % 4;
    for (int32_t i = 0; i < added; ++i) {
      const int32_t kind = DrawRandom() % 8;
      words.push_back(T3);
      words.push_back(kind == 0 ? 77 : kind == 1 ? 78 : 1 + DrawRandom() % 5);
    }
    if (edit == 200) {
      // More 77s than a list keeps, then none of them again.
      words.assign(2400, T3);
      for (std::size_t i = 1; i < words.size(); i += 2) words[i] = 77;
      crowd = start;
      removed = 0;
    } else if (edit == 300) {
      start = crowd;
      removed = 2400;
      words.clear();
    }
    ASSERT_EQ(s.Replace(start, removed, words.data(), static_cast<int32_t>(words.size())), OK);
    flat.erase(flat.begin() + start, flat.begin() + start + removed);
    flat.insert(flat.begin() + start, words.begin(), words.end());
    for (const TokenPair& key : keys) {
      const int k = s.KeyOf(key.code, key.value);
      for (const int32_t from : {0, s.First(k) < 0 ? 0 : s.First(k)}) {
        const uint32_t seed = static_cast<uint32_t>(edit * 7 + key.value);
        SeedRandom(seed);
        int tries = 0;
        const int32_t got = s.DrawUntilKey(k, 0, from, &tries, 20000);
        const int32_t after = DrawRandom();
        SeedRandom(seed);
        int wanted = 0;
        EXPECT_EQ(got, FlatDraws(flat, key.code, key.value, from, 0, 20000, &wanted)) << edit << " key " << key.value;
        EXPECT_EQ(tries, wanted) << edit << " key " << key.value;
        EXPECT_EQ(after, DrawRandom()) << edit << " key " << key.value;
      }
    }
  }
  ASSERT_EQ(s.WriteTo(&a), OK);
  EXPECT_TRUE(std::equal(flat.begin(), flat.end(), *a));
  MyDisposeHandle(&a);
}

// The step of a random placement worked out in fixed point is the floating-point one,
// for every span and draw, near the steps' boundaries above all.
TEST_F(BlockStrings, PlacementStepsAreThoseOfTheFloatingPointFormula) {
  auto want = [](int32_t span, int32_t draw) {
    return static_cast<int32_t>(static_cast<int64_t>(static_cast<double>(span) * (static_cast<double>(draw) / 2147483647.0) * 0.5));
  };
  std::vector<int32_t> spans = {0, 1, 2, 3, 7, 511, 1023, 6001, 95999, 192001, 1 << 24, kRandMax - 1, kRandMax};
  SeedRandom(3);
  for (int k = 0; k < 40; ++k) spans.push_back(DrawRandom() >> (DrawRandom() % 24));
  for (const int32_t span : spans) {
    const PlacementSteps steps(span);
    std::vector<int32_t> draws = {0, 1, 2, kRandMax - 1, kRandMax};
    for (int k = 0; k < 20000; ++k) draws.push_back(DrawRandom());
    // The draws that land on a step's edge and those beside it.
    for (int64_t step = 1; step < 40 && 2 * step <= span; ++step) {
      const int64_t edge = (2 * step * int64_t{kRandMax} + span - 1) / span;
      for (int64_t d = edge - 2; d <= edge + 2; ++d)
        if (d >= 0 && d <= kRandMax) draws.push_back(static_cast<int32_t>(d));
    }
    for (const int32_t draw : draws) {
      ASSERT_EQ(steps.Of(draw), want(span, draw)) << "span " << span << " draw " << draw;
    }
    // Those worked out several at once, from every place in a batch.
    for (std::size_t from = 0; from < draws.size(); from += 13) {
      const int n = static_cast<int>(std::min<std::size_t>(16, draws.size() - from));
      int32_t many[16];
      steps.OfMany(draws.data() + from, many, n);
      for (int j = 0; j < n; ++j)
        ASSERT_EQ(many[j], want(span, draws[from + static_cast<std::size_t>(j)])) << "span " << span << " batch " << from;
    }
  }
  const PlacementSteps negative(-3);
  EXPECT_EQ(negative.Of(kRandMax), want(-3, kRandMax));
  int32_t many[8];
  const int32_t top[8] = {kRandMax, 0, 1, 2, 3, 4, 5, 6};
  negative.OfMany(top, many, 8);
  EXPECT_EQ(many[0], want(-3, kRandMax));
}

// Derivations and analyses made both ways.
class BlockDerivation : public ComputeTest {
 protected:
  void TearDown() override {
    BlockDerivationWords = kDeftBlockDerivationWords;
    ComputeTest::TearDown();
  }
  struct Outcome {
    int result = 0;
    std::string item, trace;
    std::vector<int32_t> decisions;   // subgrammar, rule, position of each
    std::vector<int32_t> weights;     // every rule's current weight at the end
    int32_t next = 0;                 // the generator's next value
    uint64_t inblocks = 0;            // rules applied on blocks
  };
  static std::vector<int32_t> Weights() {
    std::vector<int32_t> w;
    for (int i = 1; i <= Gram.number_gram; ++i)
      for (int j = 1; j <= (*Gram.p_subgram)[i].number_rule; ++j) w.push_back(Rule(i, j).currweight);
    return w;
  }
  Outcome Produce(const std::string& grammar, int seed, int32_t blockwords) {
    Grammar(grammar);
    BlockDerivationWords = blockwords;
    Seed = seed;
    ResetRandom();
    TEH[wTrace]->SetText("");
    const uint64_t before = FastRoads.inblocks;
    TokenArray* s = Work("S");
    int32_t length = LengthOf(s);
    int replay = 0;
    Outcome out;
    out.result = Compute(s, 1, Gram.number_gram, &length, &replay);
    EXPECT_EQ(length, LengthOf(s));
    out.item = Printed(s);
    out.trace = Trace();
    for (int32_t i = 0; i < ProduceStackDepth; ++i)
      for (Hdl<int32_t> stack : {p_MemGram, p_MemRul, p_MemPos}) out.decisions.push_back((*stack)[i]);
    out.weights = Weights();
    out.next = DrawRandom();
    out.inblocks = FastRoads.inblocks - before;
    ReleaseProduceStackSpace();
    return out;
  }
  Outcome Analyse(const std::string& grammar, const std::string& items, int learn, int32_t blockwords) {
    Grammar(grammar);
    BlockDerivationWords = blockwords;
    TEH[wTrace]->SetText("");
    TEH[wData]->SetText(MR(items));
    TEH[wData]->SetSelection(0, GetTextLength(wData));
    LastEditWindow = wData;
    const uint64_t before = FastRoads.inblocks;
    Outcome out;
    out.result = AnalyzeSelection(learn);
    out.item = WindowLines(wData);
    out.trace = WindowLines(wTrace);
    out.weights = Weights();
    out.inblocks = FastRoads.inblocks - before;
    return out;
  }
  static void ExpectSame(const Outcome& flat, const Outcome& blocks, const std::string& what) {
    EXPECT_EQ(flat.result, blocks.result) << what;
    EXPECT_EQ(flat.item, blocks.item) << what;
    EXPECT_EQ(flat.trace, blocks.trace) << what;
    EXPECT_EQ(flat.decisions, blocks.decisions) << what;
    EXPECT_EQ(flat.weights, blocks.weights) << what;
    EXPECT_EQ(flat.next, blocks.next) << what;
    EXPECT_EQ(flat.inblocks, 0u) << what;
    EXPECT_GT(blocks.inblocks, 0u) << what;
  }
  static std::string Repeat(const std::string& words, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += (k ? " " : "") + words;
    return out;
  }
};

TEST_F(BlockDerivation, ProductionsMadeBothWaysAreTheSame) {
  const std::string form = "S --> " + Repeat("Chorus", 90) + "\r";
  const std::string rows[] = {
      // The blues' shape: rules placed at random, weights that fall with use.
      "ORD\r" + form + "-----\rRND\r<2> Chorus --> Quick Middle Last\r<3> Chorus --> Plain Middle Last\r"
          "<2-1> Chorus --> Middle Last\r-----\rRND\rPlain --> a a a a\rQuick --> a b a a\r<3> Middle --> b b a a\r"
          "<1> Middle --> b c a d\r<3> Last --> x b a Turn\r<1> Last --> y x a Turn\r-----\rRND\r<2> Turn --> x\r"
          "<1> Turn --> a\r",
      // The leftmost and the rightmost occurrence; arguments of two pairs.
      "ORD\rS --> " + Repeat("A B A", 60) + "\r-----\rRND\r<3> LEFT A --> a C\r<2> RIGHT B --> C b\r<1> C --> c\r"
          "-----\rORD\rRIGHT a c --> x\rc b --> y\rLEFT b a --> d\r",
      // Every rule of the same weight: a rule number is drawn first.
      "ORD\rS --> " + Repeat("A B C", 80) + "\r-----\rRND\rA --> a\rB --> b\rA --> c\rC --> d x\rB --> A\r",
      // The other types.
      "ORD\rS --> " + Repeat("a b c a d b", 60) + "\r-----\rLIN\r<10> a b --> x\r<20> b a --> y\r<30> c --> d\r"
          "-----\rPOSLONG\rd --> a\rx y --> b\rx --> c\r-----\rTEM\r<5> a --> c\r<1> y --> c\r-----\rSUB1\rb --> x\r"
          "c --> y\rx y --> d\r",
      // Negative elements, among them several at the start; remote contexts of each kind.
      "ORD\rS --> " + Repeat("a b c a b b c a", 40) + "\r-----\rRND\r#a b --> #a x\r#b #c a --> #b #c y\r"
          "(x) c --> d\r#(y) b --> c\rb (d) --> x\rc #(a) --> y\r",
      // Wildcards, an infinite weight, a K weight, flags, a rule that deletes.
      "ORD\rS --> " + Repeat("a b a x b c", 50) + "\r-----\rRND\r?1 a ?1 --> ?1 x ?1\ra b --> b y\r"
          "? c --> d ?\r<∞> x y --> y\r<K1=2> b --> c /f+1/\r/f/ d --> lambda\r",
      // A target of more than a block; serial tools written by a rule.
      "ORD\rS --> " + Repeat("A", 6) + "\r-----\rRND\rA --> " + Repeat("b c", 300) + " X\r<3> X --> _retro a b\r"
          "<1> X --> x\r",
  };
  for (const std::string& grammar : rows) {
    for (int seed : {1, 2, 5}) {
      const Outcome flat = Produce(grammar, seed, std::numeric_limits<int32_t>::max());
      const Outcome blocks = Produce(grammar, seed, 0);
      EXPECT_EQ(flat.result, OK) << grammar;
      ExpectSame(flat, blocks, grammar + " seed " + std::to_string(seed));
    }
  }
}

TEST_F(BlockDerivation, AnalysesMadeBothWaysAreTheSame) {
  const struct {
    std::string grammar, items;
    int learn;
  } rows[] = {
      {"RND\rS <-> B S\rS <-> A\rS <-> A S\r-----\rRND\rB <-> b c\rA <-> a\r",
       Repeat("a b c a", 60) + "\r" + Repeat("a a", 40) + "\r", 1},
      {"RND\rS <-> A S\rS <-> A\r-----\rRND\r#b A <-> #b a\r(c) A <-> b\rA <-> c\r",
       Repeat("a b c", 50) + "\r" + Repeat("c a", 70) + " b b\r", 0},
  };
  for (const auto& row : rows) {
    const Outcome flat = Analyse(row.grammar, row.items, row.learn, std::numeric_limits<int32_t>::max());
    const Outcome blocks = Analyse(row.grammar, row.items, row.learn, 0);
    ExpectSame(flat, blocks, row.grammar);
  }
}

}  // namespace
