#pragma once
// The rules of a substitution subgrammar by the pair each matches, for a pass that
// rewrites stop after stop without a candidate search. It serves only a subgrammar
// whose every rule is plain: one literal pair for a source, after leading negative
// elements that a rewrite keeps (a rule such as "#B B --> #B C"), no remote contexts,
// wildcards, flag tests, procedures, markers or K weights; then a stop's candidates
// are the rules of the kind looked for whose pair stands there and whose negative
// elements hold, and the pass cache gives at most one rule per pair.

#include <cstdint>
#include <vector>

#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_plans.h"
#include "grammar/tokens.h"

class SweepRules {
 public:
  // What a rule writes: the target's core, as the pass copies it.
  struct Rule {
    int32_t irul = 0;
    const int32_t* words = nullptr;
    int32_t count = 0;   // words written
    bool same = false;   // source and target alike: the pass changes nothing by it
    // The leading negative elements: "#" and its pair, four words each, of the source.
    const int32_t* negative = nullptr;
    int32_t negatives = 0;
    // The negative elements hold at the scan position q of the work string w (words
    // long): one lies before the string's start, or one finds another pair at its place.
    bool NegativesHold(const int32_t* w, int32_t q) const {
      if (q / 2 < negatives) return true;
      const int32_t* item = w + q - 2 * negatives;
      for (int32_t i = 0; i < negatives; ++i)
        if (item[2 * i] != negative[4 * i + 2] || item[2 * i + 1] != negative[4 * i + 3]) return true;
      return false;
    }
  };
  // The rules of one kind that match one pair, in rule order, and the one the pass
  // cache gives there (0 none).
  struct Key {
    int32_t code = 0, value = 0;
    int32_t kind = 0;
    int32_t first = 0, count = 0;
    int32_t cached = 0;
    // What a search finds there now (Sync): the rule to apply, null when none is a
    // candidate; fromcache: it is the cached rule; slow: the search would look at more
    // than one rule.
    const Rule* rule = nullptr;
    int64_t weight = -1;
    bool fromcache = false;
    bool slow = false;
  };

  SweepRules() = default;
  // The terminal table points into the keys: a table is made, never copied.
  SweepRules(const SweepRules&) = delete;
  SweepRules& operator=(const SweepRules&) = delete;
  // From the plans of the nrules rules of subgrammar igram in a production; the
  // table is usable only when every rule is of the plain kind above.
  void Make(GramRec* p_gram, int igram, int32_t nrules, const RulePlans& plans);
  // Not usable.
  void Clear() { usable_ = false; }
  // Made, and of the grammar as it is compiled now: a grammar compiled anew has other
  // rules and arguments.
  bool Usable() const {
    return usable_ && date_ == CompileDate && compiledgr_ == CompiledGr && compiledgl_ == CompiledGl;
  }
  // Item words from the scan position back to the pair an insertion matches.
  int32_t InsertionOffset() const { return insertoffset_; }
  // The most words a pass writes for one pair of the string (its rewrite, or the pair
  // itself, and an insertion).
  int32_t MostWritten() const { return mostwritten_; }
  // The key of the pair for a kind (kSubRewrites, kSubInsertions), null when no rule
  // of that kind matches it.
  Key* Find(int kind, int32_t code, int32_t value) {
    if ((code == T3 || code == T4) && static_cast<uint32_t>(value) < static_cast<uint32_t>(kDenseLimit)) {
      const std::vector<int32_t>& dense = dense_[kind & 1][code == T4 ? 1 : 0];
      if (static_cast<uint32_t>(value) >= dense.size()) return nullptr;
      const int32_t k = dense[static_cast<std::size_t>(value)];
      return k < 0 ? nullptr : &keys_[static_cast<std::size_t>(k)];
    }
    return Hashed(kind, code, value);
  }
  // Terminals and variables below this index are found in a table by index, the
  // others by their hash.
  static constexpr int32_t kDenseLimit = 1 << 16;
  // The terminals of a kind by index, as Find has them: *p_count entries, each a key
  // or null.
  Key* const* Terminals(int kind, int32_t* p_count) const {
    const std::vector<Key*>& t = terminals_[kind & 1];
    *p_count = static_cast<int32_t>(t.size());
    return t.data();
  }
  Key* Hashed(int kind, int32_t code, int32_t value) {
    if (slots_.empty()) return nullptr;
    for (uint32_t h = Hash(kind, code, value) & mask_;; h = (h + 1) & mask_) {
      const int32_t k = slots_[h];
      if (k < 0) return nullptr;
      Key& key = keys_[static_cast<std::size_t>(k)];
      if (key.code == code && key.value == value && key.kind == kind) return &key;
    }
  }
  const Rule& RuleAt(const Key& key, int32_t k) const { return rules_[static_cast<std::size_t>(key.first + k)]; }
  // The rule numbered irul, null when not in the table.
  const Rule* Numbered(int32_t irul) const {
    return irul >= 1 && irul < static_cast<int32_t>(byrule_.size()) && byrule_[static_cast<std::size_t>(irul)] >= 0
               ? &rules_[static_cast<std::size_t>(byrule_[static_cast<std::size_t>(irul)])]
               : nullptr;
  }
  // The pass cache as the candidate search reads it: for each key, the first cached
  // rule of that key; and what a search finds at each key, the rules' weights as they
  // are now (rules: the subgrammar's, rule irul at rules[irul - 1]).
  void Sync(Hdl<int32_t> cache, int32_t count, const RuleRec* rules);
  // What a search finds at each key, from the rules' weights as they are now.
  void Resolve(const RuleRec* rules);
  // The rule of the key was added to the pass cache.
  static void Cached(Key* p_key) {
    p_key->cached = p_key->rule->irul;
    p_key->fromcache = true;
  }
  // The rule is a candidate of a production: its weight is above 0 and it serves
  // production.
  static bool Candidate(const RuleRec& rule) { return rule.currweight > 0 && rule.operator_ != 2; }

 private:
  static uint32_t Hash(int kind, int32_t code, int32_t value) {
    const uint32_t h = static_cast<uint32_t>(code) * 0x9E3779B1u ^ static_cast<uint32_t>(value) * 0x85EBCA77u ^
                       static_cast<uint32_t>(kind) * 0xC2B2AE3Du;
    return h ^ (h >> 15);
  }
  bool usable_ = false;
  long date_ = 0;   // the compiled state it was made of
  int compiledgr_ = 0, compiledgl_ = 0;
  int32_t insertoffset_ = 0;
  int32_t mostwritten_ = 2;
  std::vector<Rule> rules_;      // by key, each key's in rule order
  std::vector<Key> keys_;
  std::vector<int32_t> keyof_;   // by index in rules_: its key
  std::vector<int32_t> byrule_;  // by rule number: its index in rules_, -1 none
  std::vector<int32_t> slots_;   // open addressing into keys_, -1 empty
  std::vector<Key*> terminals_[2];     // dense_[kind][0] as keys
  std::vector<int32_t> dense_[2][2];   // by kind, T3 / T4, value: the key, -1 none (unused values past the end)
  uint32_t mask_ = 0;
};
