#pragma once
// The rules of one subgrammar that may be applied to the work string now, with the
// positions where their arguments occur and their cumulative weights, from which
// the derivation draws one. The subgrammar type decides: a weighted choice (RND,
// TEM), the first applicable rule (ORD, SUB1), the leftmost occurrence (LIN), the
// leftmost and longest one (POSLONG), or the rules that match at the scan position
// of a substitution pass (SUB).

#include <cstdint>

#include "core/memory.h"
#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

inline constexpr int32_t kInfiniteRuleWeight = 2147483647;   // <∞>

// The four arrays FindCandidateRules fills, n entries each (rule count + 1),
// released with their owner.
struct CandidateLists {
  Hdl<int32_t> candidate = nullptr, position = nullptr, cache = nullptr;
  Hdl<int64_t> weight = nullptr;
  CandidateLists() = default;
  CandidateLists(const CandidateLists&) = delete;
  CandidateLists& operator=(const CandidateLists&) = delete;
  int Make(int32_t n) {
    if (n < 1) n = 1;
    candidate = GiveSpaceFor<int32_t>(n);
    position = GiveSpaceFor<int32_t>(n);
    cache = GiveSpaceFor<int32_t>(n);
    weight = GiveSpaceFor<int64_t>(n);
    return candidate && position && cache && weight ? OK : ABORT;
  }
  void Release() {
    MyDisposeHandle(&candidate);
    MyDisposeHandle(&position);
    MyDisposeHandle(&cache);
    MyDisposeHandle(&weight);
  }
  ~CandidateLists() { Release(); }
};

// What a substitution pass looks for at its scan position: first the rules that only
// insert there (their source is all context), then the rules that rewrite the pairs
// from there on. An insertion never competes with a rewrite of the symbol it precedes.
enum SubSearch : int { kSubRewrites = 0, kSubInsertions = 1 };

// Lists the candidates of subgrammar igram of *p_gram, scanning from rule firstrule
// (in analysis from the last rule down). The arrays are the caller's, rule count + 1
// entries each, filled from index 0: candidate rule numbers, cumulative weights
// (64 bits, so that large weights never wrap), positions (as FindArg gives them) and
// the SUB pass cache (*p_cachecount rules). scanpos is the SUB scan position.
// Out: *p_several (more than one candidate remained), *p_equalweights (every rule
// considered had the same weight, so that the derivation may draw a rule number at
// once). direction: 1 production, 2 templates, 0 analysis; learn: analysis that
// learns weights; subsearch: which rules a SUB pass looks for. The number of
// candidates (0 none), ABORT, or a stop code of the user or of MIDI input (AGAIN:
// search again).
int FindCandidateRules(TokenArray p_string, GramRec* p_gram, int firstrule, int igram, int type,
                       Hdl<int32_t> p_candidate, Hdl<int64_t> p_weight, Hdl<int32_t> p_pos, Hdl<int32_t> p_subcache,
                       int32_t scanpos, int32_t* p_cachecount, int* p_several, int replay, int direction,
                       int* p_equalweights, int learn, int subsearch = kSubRewrites);

// The weighted draw among count candidates: x = trunc(total x rand / 2147483647)
// with total the last cumulative weight; the first candidate whose cumulative
// weight exceeds x (the last when none does). Its index, 0 .. count-1; sets
// UsedRandom.
int DrawCandidate(Hdl<int64_t> p_weight, int count);

// ---------------------------------------------------------------------------
// 1 when the left flag tests of the rule pass; 0 when one fails or its operator is
// not a comparison (an internal error: the rule is skipped); ABORT for a flag index
// beyond the table.
int FlagTestsPass(const RuleRec& rule);
