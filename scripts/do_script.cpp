/*
 * Carries out one parsed script instruction. DoScript sifts the instruction number, packs its
 * parameters and a copy of the first argument into a ScriptCall, and offers that to three families
 * in turn until one claims it. Arguments come from the shared ScriptLine through bounds-checked
 * readers, so ScriptLine must be filled before the call.
 */
#include "scripts/do_script.h"

#include <cstdio>
#include <cstring>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"

int ScriptW;

namespace {

// DoScript refuses these numbers with 0 before any family sees them.
bool StandsForMenuCommand(int n) { return n == 4 || (n >= 8 && n <= 11) || (n >= 61 && n <= 64); }
bool DoesNothing(int n) { return n == 110 || n == 171 || n == 172 || n == 174 || n == 175; }
constexpr int kGlossaryDefinitionElsewhere = 145;

}  // namespace

void InitDoScriptGlobals() { ScriptW = 0; }

std::string TextWith(const char* format, const char* a) {
  // The first pass only measures: “x%s” with “ab” gives 3, so 4 bytes are filled and the
  // terminator is then cut off.
  const int n = std::snprintf(nullptr, 0, format, a);
  if (n <= 0) return std::string();
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), format, a);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

void CopyText(char* dst, std::size_t size, const char* src) {
  if (size == 0) return;
  std::size_t k = 0;
  // Stops one short of size to leave room for the terminator: size 4 turns “abcdef” into “abc”.
  for (; k + 1 < size && src[k] != '\0'; ++k) dst[k] = src[k];
  dst[k] = '\0';
}

int32_t ArgInt(int i) { return i >= 0 && i < HandleCount(ScriptLine.argint) ? (*ScriptLine.argint)[i] : 0; }
double ArgReal(int i) { return i >= 0 && i < HandleCount(ScriptLine.argreal) ? (*ScriptLine.argreal)[i] : 0.; }
const char* ArgText(int i) {
  if (i < 0 || i >= HandleCount(ScriptLine.argtext) || (*ScriptLine.argtext)[i] == nullptr) return "";
  // Points into ScriptLine's own storage, so it lasts no longer than that argument does.
  return *(*ScriptLine.argtext)[i];
}

ReturnCode RunMenuCommand(int w, const char* text) {
  const int32_t choice = MenuChoiceOf(text);
  if (choice == 0) {
    // The menus of the application hold every command a script names; without them
    // (a lower layer run on its own) the line is told and refused.
    Print(wTrace, TextWith("‘%s’ is in no menu of this session\r"_mr, text).c_str());
    return 0;
  }
  return DoCommand(w, choice);
}

ReturnCode BringToFront(int w) { return QMActivateWindow(-10, w); }

ReturnCode DoScript(char** usedKeys, int window, int mode, int n, int32_t* p_folderLinesPos, int* p_scriptChanged,
                    char* p_lineRewritten) {
  if (n < 0 || n >= kScriptInstructionCount || StandsForMenuCommand(n)) return 0;
  if (DoesNothing(n)) return OK;
  ScriptCall c{usedKeys, window, mode, n, p_folderLinesPos, p_scriptChanged, p_lineRewritten, {}};
  CopyText(c.arg0, sizeof c.arg0, ScriptArgCount(n) > 0 ? ArgText(0) : "");
  // A definition belongs to the glossary, whose compiler reads it; anywhere else it
  // would do nothing, and is told.
  if (n == kGlossaryDefinitionInstruction || n == kGlossaryDefinitionElsewhere) {
    // In check mode a misplaced definition passes; the complaint is made only when running.
    if (window == wGlossary || !c.Run()) return OK;
    Print(wTrace, "‘Define…’ should appear only in the “Glossary” window.\r"_mr);
    return 0;
  }
  ReturnCode r = 0;
  // The first family that returns true has set r, and the later ones are not called.
  if (DoWindowFileInstruction(c, &r) || DoSettingInstruction(c, &r) || DoPerformanceInstruction(c, &r)) return r;
  return 0;
}
