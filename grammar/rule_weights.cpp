#include "grammar/rule_weights.h"

#include "core/messages.h"
#include "core/return_code.h"
#include "grammar/compiled_grammar.h"

int Varweight;
int Flagthere;
int ResetDone;

void InitRuleWeightGlobals() { Varweight = Flagthere = ResetDone = 0; }

int ResetRuleWeights(int mode) {
  if (mode != 0) {
    // Learning sets and keeps the weights; until it is part of the system no other
    // reset may touch them.
    if (Beta) Alert1("Err. ResetRuleWeights(). mode");
    return ABORT;
  }
  Varweight = 0;
  if (!CompiledGr || Gram.p_subgram == nullptr) return 0;
  const int32_t subgrams = HandleCount(Gram.p_subgram);
  for (int32_t i = 1; i <= Gram.number_gram && i < subgrams; ++i) {
    const SubgramRec& sub = (*Gram.p_subgram)[i];
    if (sub.p_rule == nullptr) continue;
    const int32_t rules = HandleCount(sub.p_rule);
    for (int32_t j = 1; j <= sub.number_rule && j < rules; ++j) {
      RuleRec& rule = (*sub.p_rule)[j];
      if (rule.p_leftarg == nullptr || rule.p_rightarg == nullptr) continue;
      rule.currweight = rule.weight;
      if (rule.incweight != 0) Varweight = 1;
      if (rule.p_leftflag != nullptr || rule.p_rightflag != nullptr) Flagthere = 1;
    }
  }
  ResetDone = 1;
  return Varweight;
}
