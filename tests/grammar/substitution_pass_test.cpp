#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "tests/grammar/compute_fixture.h"

namespace {

using Symbols = std::vector<std::string>;

Symbols Split(const std::string& text) {
  Symbols out;
  std::string word;
  for (char c : text + ' ') {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

std::string Join(const Symbols& symbols) {
  std::string out;
  for (const std::string& s : symbols) out += (out.empty() ? "" : " ") + s;
  return out;
}

// A rule as a substitution pass reads it, written by hand: where `before` ends and
// `after` begins, `core` is replaced by `out`; an empty core inserts. "#x" takes any
// symbol but x, or stands beyond an end of the string; "?1" takes any symbol, the
// same one wherever it stands, and writes it in `out`. `remote`: symbols whose
// leftmost occurrence must end before the rule's first element.
struct Reading {
  Reading(Symbols b, Symbols c, Symbols a, Symbols o, int w = 127, int d = 0, Symbols r = {})
      : before(std::move(b)), core(std::move(c)), after(std::move(a)), out(std::move(o)), weight(w), change(d),
        remote(std::move(r)) {}
  Symbols before, core, after, out;
  int weight, change;
  Symbols remote;
};

// A brute-force substitution subgrammar over plain symbols. Each pass scans the
// string from the left; at each place the insertions are tried, then the rewrites of
// the symbol there, with every context read in the string as it stood before the
// pass. Passes follow one another as long as the last one changed the string, no
// weight fell to 0, and some rule applies at the first place of the next one.
class Reference {
 public:
  explicit Reference(std::vector<Reading> rules) : rules_(std::move(rules)) {}

  Symbols Run(Symbols w) {
    for (int pass = 0; pass < 1000; ++pass) {
      std::vector<bool> applied(rules_.size(), false);
      bool changed = false;
      w = Pass(w, &applied, &changed);
      bool zero = false;
      for (std::size_t r = 0; r < rules_.size(); ++r) {
        if (!applied[r] || rules_[r].change == 0) continue;
        rules_[r].weight = std::max(0, rules_[r].weight + rules_[r].change);
        zero = zero || rules_[r].weight == 0;
      }
      if (zero || !changed || (Find(true, w, 0, nullptr) < 0 && Find(false, w, 0, nullptr) < 0)) return w;
    }
    ADD_FAILURE() << "the passes never end";
    return w;
  }

 private:
  // The rule of the kind asked that applies with its core at p, -1 when none. A row
  // must not leave the choice to chance.
  int Find(bool insertion, const Symbols& w, int p, Symbols* p_out) const {
    int found = -1;
    for (std::size_t r = 0; r < rules_.size(); ++r) {
      if (rules_[r].core.empty() != insertion || rules_[r].weight <= 0) continue;
      Symbols out;
      if (!Matches(rules_[r], w, p, &out)) continue;
      EXPECT_LT(found, 0) << "two rules apply at " << p << " in " << Join(w);
      if (found < 0) {
        found = static_cast<int>(r);
        if (p_out != nullptr) *p_out = out;
      }
    }
    return found;
  }

  bool Matches(const Reading& rule, const Symbols& w, int p, Symbols* p_out) const {
    const int n = static_cast<int>(w.size());
    std::map<std::string, std::string> bound;
    int negatives = 0, satisfied = 0;
    auto take = [&](const std::string& e, int i) {
      const bool inside = i >= 0 && i < n;
      if (e[0] == '#') {
        ++negatives;
        if (!inside || w[static_cast<std::size_t>(i)] != e.substr(1)) ++satisfied;
        return true;
      }
      if (!inside) return false;
      const std::string& s = w[static_cast<std::size_t>(i)];
      if (e[0] == '?') return bound.emplace(e, s).first->second == s;
      return s == e;
    };
    const int first = p - static_cast<int>(rule.before.size());
    int i = first;
    for (const Symbols* part : {&rule.before, &rule.core, &rule.after})
      for (const std::string& e : *part)
        if (!take(e, i++)) return false;
    if (negatives > 0 && satisfied == 0) return false;
    if (!rule.remote.empty()) {
      const auto at = std::search(w.begin(), w.end(), rule.remote.begin(), rule.remote.end());
      if (at == w.end() || (at - w.begin()) + static_cast<int>(rule.remote.size()) > first) return false;
    }
    for (const std::string& e : rule.out) p_out->push_back(e[0] == '?' ? bound[e] : e);
    return true;
  }

  Symbols Pass(const Symbols& w, std::vector<bool>* p_applied, bool* p_changed) {
    Symbols out;
    const int n = static_cast<int>(w.size());
    for (int p = 0;; ) {
      Symbols written;
      int r = Find(true, w, p, &written);
      if (r >= 0) {
        out.insert(out.end(), written.begin(), written.end());
        (*p_applied)[static_cast<std::size_t>(r)] = true;
        *p_changed = true;
      }
      if (p == n) return out;
      written.clear();
      r = Find(false, w, p, &written);
      if (r < 0) {
        out.push_back(w[static_cast<std::size_t>(p++)]);
        continue;
      }
      const Reading& rule = rules_[static_cast<std::size_t>(r)];
      out.insert(out.end(), written.begin(), written.end());
      (*p_applied)[static_cast<std::size_t>(r)] = true;
      *p_changed = *p_changed || rule.core != rule.out;
      p += static_cast<int>(rule.core.size());
    }
  }

  std::vector<Reading> rules_;
};

// Grammars compiled from the Grammar window and derived with Compute: the start
// string is made by a first subgrammar, as a composer writes it.
class SubstitutionPass : public ComputeTest {
 protected:
  // The item that S --> start, then the subgrammars given, make.
  TokenArray* Derive(const std::string& start, const std::string& subgrammars, int replay = 0) {
    Grammar("S --> " + start + "\r" + subgrammars);
    TokenArray* s = Work("S");
    int32_t length = LengthOf(s);
    EXPECT_EQ(Compute(s, 1, Gram.number_gram, &length, &replay), OK) << subgrammars;
    EXPECT_EQ(length, LengthOf(s));
    return s;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(SubstitutionPass, EachRowGivesWhatOneLeftToRightPassGives) {
  struct Row {
    const char* rules;   // of one SUB subgrammar
    const char* start;
    const char* item;
    std::vector<Reading> reading;   // the same rules, read by hand
  } rows[] = {
      // A negative context at the end of both: each b not followed by a; the last b
      // has nothing after it.
      {"<1-1> b #a --> c #a\r", "b b a b", "c b a c", {{{}, {"b"}, {"#a"}, {"c"}, 1, -1}}},
      {"a #b --> d #b\r", "a b a c a", "a b d c d", {{{}, {"a"}, {"#b"}, {"d"}}}},
      // A negative context at the start of both: each a not after x.
      {"#x a --> #x b\r", "x a y a", "x a y b", {{{"#x"}, {"a"}, {}, {"b"}}}},
      // A positive context on each side, and one on the right alone.
      {"a b c --> a x c\r", "a b c b c a b c", "a x c b c a x c", {{{"a"}, {"b"}, {"c"}, {"x"}}}},
      {"b a --> c a\r", "b a b", "c a b", {{{}, {"b"}, {"a"}, {"c"}}}},
      // Neighbouring occurrences share a context, read as the pass found it.
      {"a b a --> a c a\r", "a b a b a", "a c a c a", {{{"a"}, {"b"}, {"a"}, {"c"}}}},
      // A negative element inside the shared start or the shared end: one pair of the
      // item, four words of the argument.
      {"a #b c --> a #b d\r", "a x c a b c", "a x d a b c", {{{"a", "#b"}, {"c"}, {}, {"d"}}}},
      {"a #x b --> c #x b\r", "a y b a x b", "c y b a x b", {{{}, {"a"}, {"#x", "b"}, {"c"}}}},
      // A source wholly shared with its target's start inserts after each a, the
      // last one too, and never competes with the rewrite of the symbol after it.
      {"a --> a b\r", "a c a", "a b c a b", {{{"a"}, {}, {}, {"b"}}}},
      {"a --> a b\rc --> d\r", "a c a", "a b d a b", {{{"a"}, {}, {}, {"b"}}, {{}, {"c"}, {}, {"d"}}}},
      // A shared start and end with nothing between: an insertion between them.
      {"a b --> a c b\r", "a b a b", "a c b a c b", {{{"a"}, {}, {"b"}, {"c"}}}},
      // A wildcard bound in the context: each a becomes the symbol before it, as the
      // pass found it.
      {"?1 a --> ?1 ?1\r", "b a a c a", "b b a c c", {{{"?1"}, {"a"}, {}, {"?1"}}}},
      // A remote context: a c somewhere before.
      {"(c) a --> d\r", "a c a", "a c d", {{{}, {"a"}, {}, {"d"}, 127, 0, {"c"}}}},
      // The second b keeps its b before it, as the pass found it. Another pass starts
      // only for a rule at the first symbol: with its weight still at 4, "a b" is
      // left...
      {"<5-1> a b --> a a\r", "a b b", "a a b", {{{"a"}, {"b"}, {}, {"a"}, 5, -1}}},
      // ... but c --> c is found there, and the passes go on until one changes nothing.
      {"c --> c\r<5-1> a b --> a a\r", "c a b b", "c a a a",
       {{{}, {"c"}, {}, {"c"}}, {{"a"}, {"b"}, {}, {"a"}, 5, -1}}},
      // The passes go on until the weight is spent.
      {"c --> c\r<3-1> a --> a b\r", "c a", "c a b b b", {{{}, {"c"}, {}, {"c"}}, {{"a"}, {}, {}, {"b"}, 3, -1}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Join(Reference(row.reading).Run(Split(row.start))), row.item) << "reference: " << row.rules;
    EXPECT_EQ(Text(*Derive(row.start, std::string("-----\rSUB\r") + row.rules)), row.item) << row.rules;
    ReleaseProduceStackSpace();
  }
}

TEST_F(SubstitutionPass, AnotherPassIsTracedWhenARuleAppliesAtTheFirstSymbol) {
  TraceProduce = 1;
  EXPECT_EQ(Text(*Derive("c a b b", "-----\rSUB\rc --> c\r<5-1> a b --> a a\r")), "c a a a");
  // After the first pass and after the second; the third changes nothing.
  EXPECT_EQ(Count(Trace(), "Trying same grammar, new rules…"), 2);
  TraceProduce = 0;
}

TEST_F(SubstitutionPass, TheFibonacciLSystem) {
  TEH[wAlphabet]->SetText("a b c d x y A B\r");
  ASSERT_EQ(CompileAlphabet(), OK);
  std::string subgrammars;
  for (int k = 0; k < 25; ++k) subgrammars += "-----\rSUB\rA --> A B\rB --> A\r";
  const std::string item = Text(*Derive("A", subgrammars));
  // Every symbol rewritten at once, 25 times.
  Symbols word{"A"};
  for (int k = 0; k < 25; ++k) {
    Symbols next;
    for (const std::string& s : word) {
      next.push_back("A");
      if (s == "A") next.push_back("B");
    }
    word = next;
  }
  ASSERT_EQ(word.size(), 196418u);
  EXPECT_EQ(Split(item).size(), 196418u);
  EXPECT_TRUE(item == Join(word)) << item.substr(0, 40);
  EXPECT_EQ(item.substr(0, 15), "A B A A B A B A");
  // One pass in each subgrammar: the word begins with A, which no rule rewrites.
  const std::vector<Reading> rules{{{"A"}, {}, {}, {"B"}}, {{}, {"B"}, {}, {"A"}}};
  Symbols passes{"A"};
  for (int k = 0; k < 25; ++k) passes = Reference(rules).Run(passes);
  EXPECT_EQ(passes, word);
}

TEST_F(SubstitutionPass, AnInsertionGoesRightAfterItsSymbol) {
  // As rewriting each a into "a b" in place would: before whatever follows the a.
  EXPECT_EQ(Printed(Derive("a _vel(60) c a", "-----\rSUB\ra --> a b\rc --> d\r")), "a b _vel(60) d a b");
  EXPECT_EQ(Printed(Derive("{a c, a} a", "-----\rSUB\ra --> a b\rc --> d\r")), "{a b d,a b} a b");
}

TEST_F(SubstitutionPass, InsertionsAreReplayed) {
  // The first choice between x and y holds for the whole pass; the last insertion is
  // made at the string's end.
  const std::string rules = "-----\rSUB\r<50> a --> a x\r<50> a --> a y\r";
  Seed = 3;
  ResetRandom();
  const std::string item = Text(*Derive("a c a", rules));
  EXPECT_TRUE(item == "a x c a x" || item == "a y c a y") << item;
  std::string decisions;
  for (int32_t i = 0; i < ProduceStackDepth; ++i) decisions += std::to_string((*p_MemPos)[i]) + " ";
  EXPECT_EQ(decisions, "0 2 6 ");   // S, after the first a, at the end
  for (int seed : {4, 5, 6, 7}) {
    Seed = seed;
    ResetRandom();
    EXPECT_EQ(Text(*Derive("a c a", rules, 1)), item);
  }
}

TEST_F(SubstitutionPass, SUB1RewritesInPlaceFromTheRuleLastApplied) {
  const struct {
    const char* rules;
    const char* start;
    const char* item;
  } rows[] = {
      // b b a b, c b a b (the first b, before b), c b a c (the last, before the end).
      {"b #a --> c #a\r", "b b a b", "c b a c"},
      // a b b, a a b, a a a: each rewrite is seen by the next.
      {"a b --> a a\r", "a b b", "a a a"},
      // b a a, b b a, b b b.
      {"?1 a --> ?1 ?1\r", "b a a", "b b b"},
      // a b, b b (rule 1), c b, c c (rule 2 from then on).
      {"a --> b\rb --> c\r", "a b", "c c"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Text(*Derive(row.start, std::string("-----\rSUB1\r") + row.rules)), row.item) << row.rules;
    ReleaseProduceStackSpace();
  }
}

}  // namespace
