#pragma once
// What a derivation reads of every rule of a subgrammar at each step, worked out once
// when the derivation in that subgrammar starts: the argument matched and the one
// written in the derivation's direction, how a substitution pass splits them, the
// markers a rewrite adds, and a pair that every match needs, by which the candidate
// search of a substitution pass looks only at the rules that may match at its scan
// position. Weights and flags change while a derivation runs: they are read from the
// rules themselves.

#include <cstdint>
#include <vector>

#include "grammar/compiled_grammar.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_offsets.h"
#include "grammar/tokens.h"

// One rule in one direction.
struct RulePlan {
  TokenArray source = nullptr;   // the argument matched: the left one in production, the right one in analysis
  TokenArray target = nullptr;   // the argument written
  TokenView src, tgt;            // the two, measured
  // Under SUB: the parts of the source, its offset (SubstitutionOffset) and whether
  // the rule only inserts between its contexts.
  SubstitutionParts parts;
  int32_t offset = 0;
  bool insertion = false;
  bool same = false;             // the two arguments are alike
  int32_t masterdiff = 0;        // CountMarkers: masters the rewrite adds
  int32_t lengthdiff = 0;        // and words
  bool probed = false;           // a match at p needs the pair probe at p + probeat (ArgumentProbe)
  int32_t probeat = 0;
  TokenPair probe{};
  bool flagsafe = true;          // its flag tests never meet an index beyond the flag table
  bool plain = false;            // a source of literals alone, without contexts: a match binds and captures nothing
  int32_t plainwords = 0;        // then the words of the source
  bool copies = false;           // the target's words from parts.tstart to parts.tend are written as they stand:
                                 // no "#", "?", "?n", marker or serial tool among them
  bool before = false;           // the rule has procedures before it is applied
  bool after = false;            // procedures after it, or _destru
  int32_t targetwords = 0;       // the target's words before its end pair
  bool verbatim = false;         // outside SUB a rewrite writes the target as it stands (no "#", "?", "?n")
  int32_t tools = 0;             // the serial tools among the target's pairs
  int key = -1;                  // the probe's key in the blocks a work string is held in (block_string.h), -1 none
  // A plain source at p under SUB, matched as Found would: its pairs from p - offset.
  bool PlainMatchAt(const TokenView& item, int32_t p) const {
    const int32_t start = p - offset;
    if (p < 0 || (p & 1) != 0 || start < 0) return false;
    for (int32_t k = 0; k < plainwords; k += 2)
      if (item.EndAt(start + k) || item.w[start + k] != src.w[k] || item.w[start + k + 1] != src.w[k + 1]) return false;
    return true;
  }
  // The pair of the item at p + probeat may be that of a match.
  bool MayMatchAt(const TokenView& item, int32_t p) const {
    return !probed || (item.At(p + probeat) == probe.code && item.At(p + probeat + 1) == probe.value);
  }
};

// The plan of one rule for a derivation of the given type and direction.
RulePlan PlanOf(const RuleRec& rule, int type, int direction);

// The plans of the rules of one subgrammar, and under SUB the rules of each kind
// (insertions, rewrites) by the pair their matches need.
class RulePlans {
 public:
  // The plans of subgrammar igram of *p_gram; false when it has none (they are
  // then worked out rule by rule).
  bool Make(GramRec* p_gram, int igram, int type, int direction);
  void Clear();
  // The plan of rule irul, null when the plans are not of that rule.
  const RulePlan* Of(int irul) const {
    return irul >= 1 && irul < static_cast<int>(plans_.size()) ? &plans_[static_cast<std::size_t>(irul)] : nullptr;
  }
  // The key of rule irul's probe in the blocks the work string is now held in.
  void SetKey(int irul, int key) {
    if (irul >= 1 && irul < static_cast<int>(plans_.size())) plans_[static_cast<std::size_t>(irul)].key = key;
  }

  // The rules of a kind (kSubInsertions, kSubRewrites) that may match at the scan
  // position of the item, in rule order: Next gives them one after the other, 0 at
  // the end.
  class Walk {
   public:
    int32_t Next() {
      if (a != aend && (b == bend || *a < *b)) return *a++;
      if (b != bend) return *b++;
      return 0;
    }
   private:
    friend class RulePlans;
    const int32_t* a = nullptr;   // the rules that need the pair found there
    const int32_t* aend = nullptr;
    const int32_t* b = nullptr;   // the rules that need no such pair
    const int32_t* bend = nullptr;
  };
  bool Indexed() const { return indexed_; }
  // The plans as an array by rule number, *p_count entries (entry 0 unused).
  void Array(const RulePlan** p_first, int32_t* p_count) const {
    *p_first = plans_.data();
    *p_count = static_cast<int32_t>(plans_.size());
  }
  Walk RulesAt(int kind, const TokenView& item, int32_t scanpos) const {
    Walk w;
    if (!indexed_ || kind < 0 || kind > 1) return w;
    const Index& x = index_[kind];
    w.b = x.others.data();
    w.bend = w.b + x.others.size();
    if (x.keys.empty()) return w;
    const Key* k = Lookup(x, item.At(scanpos + x.at), item.At(scanpos + x.at + 1));
    if (k != nullptr) {
      w.a = x.rules.data() + k->first;
      w.aend = x.rules.data() + k->last;
    }
    return w;
  }

 private:
  struct Key {
    TokenPair pair;
    int32_t first, last;   // its rules in Index::rules
  };
  struct Index {
    int32_t at = 0;                 // where the pair stands, from the scan position
    std::vector<Key> keys;          // by code, then value
    std::vector<int32_t> rules;     // by key, each key's in rule order
    std::vector<int32_t> others;    // in rule order
  };
  // The key of the pair (code, value), null when none.
  static const Key* Lookup(const Index& x, int32_t code, int32_t value);
  std::vector<RulePlan> plans_;     // entry 0 unused
  Index index_[2];
  bool indexed_ = false;
};
