/*
 * Keeps the first and the current value of each K parameter and copies the first values into the
 * rules that refer to them. InitKParameters has to run before values are set, since tables of
 * zeros would pass for real values.
 */
#include "grammar/k_parameters.h"

#include "core/return_code.h"
#include "grammar/compiled_grammar.h"

int32_t ParamInit[MAXPARAMCTRL + 1];
int32_t ParamValue[MAXPARAMCTRL + 1];

void InitKParameters() {
  for (int k = 0; k <= MAXPARAMCTRL; ++k) ParamInit[k] = ParamValue[k] = kNoParamValue;
}

ReturnCode Ctrlinit() {
  if (Gram.p_subgram == nullptr || Gram.number_gram <= 0) return OK;
  const int32_t subgrams = HandleCount(Gram.p_subgram);
  for (int k = 1; k <= MAXPARAMCTRL; ++k) {
    const int32_t value = ParamValue[k] = ParamInit[k];
    if (value == kNoParamValue) continue;
    for (int32_t i = 1; i <= Gram.number_gram && i < subgrams; ++i) {
      const SubgramRec& sub = (*Gram.p_subgram)[i];
      if (sub.p_rule == nullptr) continue;
      const int32_t rules = HandleCount(sub.p_rule);
      for (int32_t j = 0; j <= sub.number_rule && j < rules; ++j) {
        RuleRec& rule = (*sub.p_rule)[j];
        // k starts at 1, so a rule whose kweight or repeatcontrol is 0 keeps its own weight or
        // repeat count.
        if (rule.kweight == k) rule.weight = rule.currweight = value;
        if (rule.repeatcontrol == k) rule.repeat = value;
      }
    }
  }
  return OK;
}
