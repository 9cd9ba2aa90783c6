/*
 * Rewrites a work string in place, one subgrammar after another from fromgram up to togram or the
 * last one. A step collects the applicable rules, picks one, applies it, then adjusts that rule's
 * weight and flags, so the next search sees the new state. A subgrammar ends when no candidate is
 * left, when Derive returns a negative value, or after a million steps.
 */
#include "grammar/derivation_tmp.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/candidate_rules.h"
#include "grammar/compiled_grammar.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"

int LimCompute;
int DeriveFurther;
int32_t TimeMax = 59944;

int Compute(TokenArray* pp_string, int fromgram, int togram, int32_t* p_length, int* /*p_repeat*/) {
  for (int g = fromgram; g <= togram && g <= Gram.number_gram; ++g) {
    const int n = (*Gram.p_subgram)[g].number_rule;
    Hdl<int32_t> cand = GiveSpaceFor<int32_t>(n + 1), pos = GiveSpaceFor<int32_t>(n + 1),
                 cache = GiveSpaceFor<int32_t>(n + 1);
    Hdl<int64_t> w = GiveSpaceFor<int64_t>(n + 1);
    int32_t cc = 0;
    for (int steps = 0; steps < 1000000; ++steps) {
      int several = 0, equal = 0;
      const int k = FindCandidateRules(*pp_string, &Gram, 1, g, (*Gram.p_subgram)[g].type, cand, w, pos, cache, 0,
                                       &cc, &several, 0, 1, &equal, 0);
      if (k <= 0) break;
      // The index c picks the rule from cand and its position from pos, so both must come from the
      // same search.
      const int c = several ? DrawCandidate(w, k) : 0;
      *p_length = LengthOf(pp_string);
      if (Derive(pp_string, &Gram, nullptr, p_length, g, (*cand)[c], (*pos)[c], nullptr, (*Gram.p_subgram)[g].type, 0,
                 nullptr, nullptr, nullptr, 1) < 0)
        break;
      RuleRec& r = (*(*Gram.p_subgram)[g].p_rule)[(*cand)[c]];
      // The weight stops at 0: 5 with an increment of -8 becomes 0, not -3.
      if (Varweight) r.currweight = r.currweight + r.incweight < 0 ? 0 : r.currweight + r.incweight;
      if (Flagthere) ChangeFlagsInRule(&Gram, g, (*cand)[c]);
    }
    MyDisposeHandle(&cand);
    MyDisposeHandle(&pos);
    MyDisposeHandle(&cache);
    MyDisposeHandle(&w);
  }
  return OK;
}
