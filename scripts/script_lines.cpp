/*
 * Holds script lines in one table so that other code can refer to a line by its index.
 * GetScriptSpace must run first; CreateEventScript then returns the index of an equal line or
 * appends a new one, and ReleaseScriptSpace frees them all. Lines are only appended, so an index
 * stays good until the table is released. Jscriptline counts the accepted lines and is also the
 * next free slot.
 */
#include "scripts/script_lines.h"

#include <cstring>
#include <limits>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "scripts/script_line.h"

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

ReturnCode GetScriptSpace() {
  ReleaseScriptSpace();
  p_Script = GiveSpaceFor<CStringHandle>(kInitialMaxScript);
  if (p_Script == nullptr) return ABORT;
  // CreateEventScript disposes of whatever a slot holds before filling it, so every slot has to
  // start as null.
  for (int i = 0; i < kInitialMaxScript; ++i) (*p_Script)[i] = nullptr;
  MaxScript = kInitialMaxScript;
  Jscriptline = 0;
  return 1;
}

ReturnCode ReleaseScriptSpace() {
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

int CreateEventScript(const char* text, int alwaysnew) {
  if (p_Script == nullptr) {
    if (Beta) Alert1("Err. Create EventScript()");
    return ABORT;
  }
  if (text == nullptr) text = "";
  const int32_t slots = HandleCount(p_Script);
  if (!alwaysnew) {
    for (int32_t i = 0; i < Jscriptline && i < slots; ++i)
      if ((*p_Script)[i] != nullptr && Mystrcmp((*p_Script)[i], text) == 0) return i;
  }
  if (Jscriptline >= slots || Jscriptline >= MaxScript) {
    // The count is a 16-bit number: the table stops growing where it would wrap.
    if (slots >= std::numeric_limits<int16_t>::max()) {
      Print(wTrace, "Too many script lines in items and grammar\r");
      return ABORT;
    }
    if (IncreaseTable(&p_Script) != OK) return ABORT;
    const int32_t now = HandleCount(p_Script);
    // Held at 32767 even if the table grew past it, so Jscriptline, also 16 bits wide, can reach
    // that value but not wrap.
    MaxScript = static_cast<int16_t>(now < std::numeric_limits<int16_t>::max() ? now : std::numeric_limits<int16_t>::max());
  }
  CStringHandle& slot = (*p_Script)[Jscriptline];
  MyDisposeHandle(&slot);
  CStringHandle copy = nullptr;
  if (MystrcpyStringToHandle(&copy, text) != OK) return ABORT;
  slot = copy;
  const int index = Jscriptline;
  // The line is checked in its slot while Jscriptline still excludes it, so a refused line is
  // simply disposed of and the next call reuses the same index.
  if (ExecScriptLine(nullptr, -1, 1, 0, (*p_Script)[index], 0, nullptr, nullptr, nullptr) != OK) {
    MyDisposeHandle(&(*p_Script)[index]);
    return ABORT;
  }
  ++Jscriptline;
  return index;
}
