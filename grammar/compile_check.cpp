#include "grammar/compile_check.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/glossary.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/rule_weights.h"
#include "grammar/time_patterns.h"

int CompileCheck() {
  const int compiledGl = CompiledGl;
  if (CheckMemory() != OK) return ABORT;
  if (!CompiledGr && AddVoksInGrammar() > VoksInGrammar) CompiledAl = 0;
  if (!CompiledGr || !CompiledAl) {
    int r = CompileGrammar(1);
    if (r == 0) {
      if (!CompiledGr) {
        CompiledGl = compiledGl;
        return 0;
      }
      if (!CompiledAl) r = CompileAlphabet();
      else r = OK;
    }
    if (r != OK && !(CompiledGr && CompiledAl)) {
      CompiledGl = compiledGl;
      return r;
    }
    if (ResetWeights) {
      Varweight = ResetRuleWeights(0);
      if (Varweight == ABORT) return 0;
    }
  }
  CompiledGl = compiledGl;
  // The Csound objects and the interaction join here, before the glossary.
  const int glossary = UpdateGlossary();
  if (glossary != OK) return glossary;
  if (!CompiledPt) {
    const int r = CompilePatterns();
    if (r != OK) return r;
  }
  return OK;
}
