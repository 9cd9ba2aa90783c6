#pragma once
// The rules of one subgrammar that may be applied to the work string now, with the
// positions where their arguments occur and their cumulative weights, from which
// the derivation draws one. The subgrammar type decides: a weighted choice (RND,
// TEM), the first applicable rule (ORD, SUB1), the leftmost occurrence (LIN), the
// leftmost and longest one (POSLONG), or the rules that match at the scan position
// of a substitution pass (SUB).

#include <cstdint>
#include <vector>

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_plans.h"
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
  ReturnCode Make(int32_t n) {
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
// search again). plans: those of the subgrammar's rules, which a derivation makes
// when it starts in the subgrammar; without them they are worked out rule by rule.
int FindCandidateRules(TokenArray p_string, GramRec* p_gram, int firstrule, int igram, int type,
                       Hdl<int32_t> p_candidate, Hdl<int64_t> p_weight, Hdl<int32_t> p_pos, Hdl<int32_t> p_subcache,
                       int32_t scanpos, int32_t* p_cachecount, int* p_several, int replay, int direction,
                       int* p_equalweights, int learn, int subsearch = kSubRewrites,
                       const RulePlans* plans = nullptr);

// Candidate searches one after another in one subgrammar, into the same arrays, as a
// derivation makes them at every step: the arrays' room is measured once. Find is
// FindCandidateRules on the arrays and plans given here.
class CandidateSearch {
 public:
  CandidateSearch() = default;
  CandidateSearch(GramRec* p_gram, int igram, int type, Hdl<int32_t> p_candidate, Hdl<int64_t> p_weight,
                  Hdl<int32_t> p_pos, Hdl<int32_t> p_subcache, const RulePlans* plans);
  // The rules are measured again: the caller ran something that may have paused (a
  // procedure, a display), and a grammar compiled meanwhile has other tables. A
  // search measures them again by itself after a pause and after a compilation.
  void Refresh();
  // Rule irul as RuleOf finds it, from the rules as last measured.
  RuleRec* RuleAt(int32_t irul) {
    if (Stale()) Refresh();
    return Rule(irul);
  }
  // The grammar was compiled anew since the rules were measured.
  bool Stale() const { return date_ != CompileDate || compiledgr_ != CompiledGr || compiledgl_ != CompiledGl; }
  // p_item: the string as the caller measured it, null to measure it here. finder:
  // where the arguments are found outside SUB when the string is not held in p_string
  // (null: FindArg on p_string).
  int Find(TokenArray p_string, int firstrule, int32_t scanpos, int32_t* p_cachecount, int* p_several, int replay,
           int direction, int* p_equalweights, int learn, int subsearch, const TokenView* p_item = nullptr,
           ArgumentFinder* finder = nullptr);
  // Searches of a substitution pass that the caller makes itself, each looking at one
  // rule at most, are counted as Find counts its own: Find polls at every
  // kIdleSearches-th. QuietSearches: how many can be made before the one that polls;
  // CountQuiet: n such searches were made; CountPolled: the one that polls was made,
  // with Find's poll: 0, or the code that ends the search; *p_paused: the user paused
  // it (the rules were measured again).
  int32_t QuietSearches() const { return kIdleSearches - 1 - idle_; }
  void CountQuiet(int32_t n) { idle_ += n; }
  ReturnCode CountPolled(int replay, int direction, bool* p_paused) { return IdlePoll(replay, direction, p_paused); }

 private:
  struct Scan;
  ReturnCode SubCandidates(Scan* p_scan, TokenArray p_string, const TokenView& item, int firstrule, int32_t scanpos,
                    int32_t* p_cachecount, int* p_several, int learn, int subsearch);
  int OtherCandidates(Scan* p_scan, TokenArray p_string, int firstrule, int* p_several, int* p_equalweights,
                      int learn, ArgumentFinder* finder);
  // The plan of rule irul: the one given, or one made now when none was.
  const RulePlan& PlanFor(int32_t irul, const RuleRec& rule, int direction) {
    const TokenArray arg = direction == kAnalysis ? rule.p_rightarg : rule.p_leftarg;
    if (irul >= 1 && irul < nplans_ && plan0_[irul].source == arg) return plan0_[irul];
    return MakePlan(rule, direction);
  }
  const RulePlan& MakePlan(const RuleRec& rule, int direction);
  int Single(int32_t irul, int64_t weight, int32_t pos);
  ReturnCode IdlePoll(int replay, int direction, bool* p_paused);
  // Rule irul, or null when out of the table, as RuleOf has it.
  RuleRec* Rule(int32_t irul) const { return irul >= 1 && irul <= number_ && irul < slots_ ? &rules_[irul] : nullptr; }

  GramRec* g_ = nullptr;
  int igram_ = 0, type_ = 0;
  Hdl<int32_t> candidate_ = nullptr, pos_ = nullptr, subcache_ = nullptr;
  Hdl<int64_t> weight_ = nullptr;
  const RulePlans* plans_ = nullptr;
  int32_t capacity_ = 0, cachesize_ = 0;
  const RulePlan* plan0_ = nullptr;   // the plans, by rule number
  int32_t nplans_ = 0;
  // The subgrammar's rules as last measured, and the compiled state then.
  bool valid_ = false;
  RuleRec* rules_ = nullptr;
  int32_t number_ = 0, slots_ = 0;
  long date_ = 0;
  int compiledgr_ = 0, compiledgl_ = 0;
  // Substitution searches since the last poll; a fresh search polls at its end.
  static constexpr int kIdleSearches = 32;
  int idle_ = kIdleSearches - 1;
  // Outside SUB, the rules looked at since the last poll between two rules: the poll
  // is made at every kRulesPerPoll-th, since a rule looked for in a string held in
  // blocks costs less than a poll.
  static constexpr int kRulesPerPoll = 8;
  int unpolled_ = 0;
  std::vector<int32_t> lengths_;   // POSLONG: the matched length of each candidate
  RulePlan made_;                  // the plan of a rule that the plans given lack
};

// The weighted draw among count candidates: x = trunc(total x rand / 2147483647)
// with total the last cumulative weight; the first candidate whose cumulative
// weight exceeds x (the last when none does). Its index, 0 .. count-1; sets
// UsedRandom.
int DrawCandidate(Hdl<int64_t> p_weight, int count);

// ---------------------------------------------------------------------------
// 1 when the left flag tests of the rule pass; 0 when one fails or its operator is
// not a comparison (an internal error: the rule is skipped); ABORT for a flag index
// beyond the table.
ReturnCode FlagTestsPass(const RuleRec& rule);
