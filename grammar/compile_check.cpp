#include "grammar/compile_check.h"

#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/glossary.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/rule_weights.h"
#include "grammar/smart_cursor.h"
#include "grammar/time_patterns.h"
#include "midi/interaction.h"
#include "soundobjects/prototype_csound_scores.h"

namespace {

// The grammar and the alphabet brought up to date: OK to go on; otherwise the result
// the check returns (0 for a grammar with errors).
ReturnCode CompileGrammarAndAlphabet() {
  ReturnCode r = CompileGrammar(1);
  if (r == 0) {
    if (!CompiledGr) return 0;
    r = CompiledAl ? OK : CompileAlphabet();
  }
  return CompiledGr && CompiledAl ? OK : r;
}

}  // namespace

ReturnCode CompileCheck() {
  const int compiledGl = CompiledGl;
  if (CheckMemory() != OK) return ABORT;
  // Terminals that only the grammar names are the alphabet's too: it is read again.
  if (!CompiledGr && AddVoksInGrammar() > VoksInGrammar) CompiledAl = 0;
  if (!CompiledGr || !CompiledAl) {
    const ReturnCode r = CompileGrammarAndAlphabet();
    if (r != OK) {
      CompiledGl = compiledGl;
      return r;
    }
    if (ResetWeights) {
      Varweight = ResetRuleWeights(0);
      if (Varweight == ABORT) return 0;
    }
  }
  // The grammar's compilation may have marked the glossary: it is the glossary's own
  // state that decides whether it is compiled again.
  CompiledGl = compiledGl;
  if (ObjectMode) {
    const ReturnCode r = CompileCsoundObjects();
    if (r != OK) return r;
  }
  if (LoadedIn && !CompiledIn) {
    const ReturnCode r = CompileInteraction();
    if (r != OK) return r;
  }
  const ReturnCode glossary = UpdateGlossary();
  if (glossary != OK) return glossary;
  if (!CompiledPt) {
    const ReturnCode r = CompilePatterns();
    if (r != OK) return r;
  }
  return SmartCursor ? UpdateAutomata() : OK;
}
