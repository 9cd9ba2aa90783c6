#include "scripts/script_lines.h"

#include "app/event_loop.h"
#include "grammar/compiled_grammar.h"

CStringTable p_Script;
int16_t MaxScript;
int16_t Jscriptline;

namespace {
constexpr int16_t kInitialMaxScript = 8;
}

void InitScriptLineGlobals() {
  p_Script = nullptr;
  MaxScript = kInitialMaxScript;
  Jscriptline = 0;
}

int GetScriptSpace() {
  ReleaseScriptSpace();
  p_Script = GiveSpaceFor<CStringHandle>(kInitialMaxScript);
  if (p_Script == nullptr) return ABORT;
  for (int i = 0; i < kInitialMaxScript; ++i) (*p_Script)[i] = nullptr;
  MaxScript = kInitialMaxScript;
  Jscriptline = 0;
  return 1;
}

int ReleaseScriptSpace() {
  if (p_Script != nullptr) {
    const int32_t slots = HandleCount(p_Script);
    for (int32_t i = 0; i < Jscriptline && i < slots; ++i) MyDisposeHandle(&(*p_Script)[i]);
    MyDisposeHandle(&p_Script);
  }
  Jscriptline = 0;
  // The interaction's IN-script bindings also refer to these lines; they join here
  // when the interaction exists.
  CompiledGl = CompiledGr = 0;
  return DoSystem();
}
