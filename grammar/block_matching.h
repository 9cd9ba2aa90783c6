#pragma once
// The search and the rewrite of rule_matching.h and rewriting.h on a work string
// held in blocks (block_string.h), outside SUB: the same positions, bindings,
// captures, random draws and results as on the flat token array, found through the
// places of the pairs every match needs (ArgumentProbe) rather than by a scan of the
// string. An argument or a remote context without such a pair is searched for
// position by position, as FindArg does.

#include <cstdint>
#include <vector>

#include "core/return_code.h"
#include "grammar/block_string.h"
#include "grammar/compiled_grammar.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_plans.h"
#include "grammar/tokens.h"

class BlockMatcher final : public ArgumentFinder {
 public:
  // The searches of one direction (kProduction, kAnalysis) in a subgrammar of the type.
  BlockMatcher(BlockString* p_string, int type, int direction)
      : s_(p_string), type_(type), direction_(direction) {}
  // FindArg with checkcontexts, on the blocks.
  int32_t Find(const RuleRec& rule, const RulePlan* plan, TokenArray arg, int32_t* p_length, BindingTable* p_table,
               CapturedList* p_captured) override;
  // Derive (rewriting.h) of the rule on the blocks: the occurrence placed as the rule's
  // derive mode says, the target written over it. *pp_string, the token array the
  // blocks stand for, is grown as the rewrite on it would grow it; *p_length becomes
  // the string's length. The position of the rewrite, ABORT, or STOP (the user refused
  // to enlarge the buffer; the string is unchanged).
  int Derive(TokenArray* pp_string, const RuleRec& rule, int32_t* p_length, int32_t posfound, int replay,
             const RulePlan* plan, int found);

 private:
  // What a match of an argument needs: its pair at the position + at.
  struct Probe {
    bool probed = false;
    int32_t at = 0;
    TokenPair pair{};
    int key = -1;
  };
  Probe ProbeOf(const TokenView& arg, int32_t negcontext, const RulePlan* plan) const;
  // MatchAt (rule_matching.h) at pos, offset 0.
  ReturnCode MatchAt(const RuleRec& rule, const TokenView& arg, int32_t pos, BindingTable* p_table,
              CapturedList* p_captured, ArgMatch* p_match, int* p_contextfailed) const;
  int OkContext(const RuleRec& rule, int32_t pos, int32_t length, BindingTable* p_table) const;
  int32_t FindContext(TokenArray context, BindingTable* p_table, int haswildcards, int32_t* p_length) const;
  // The probe's pair stands at the position + at.
  [[gnu::always_inline]] bool ProbeAt(const Probe& probe, int32_t pos) const {
    return probe.key >= 0 ? s_->KeyAt(pos + probe.at, probe.key)
                          : s_->PairIs(pos + probe.at, probe.pair.code, probe.pair.value);
  }

  BlockString* s_;
  int type_, direction_;
  std::vector<int32_t> written_;   // the target of the last rewrite
};
