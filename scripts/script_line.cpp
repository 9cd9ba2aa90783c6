#include "scripts/script_line.h"

#include <cctype>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/resources.h"
#include "scripts/execution.h"

ScriptLineRec ScriptLine;

namespace {

// Until the instruction table is loaded from the resources, room for the arguments
// of any instruction.
constexpr int kArgumentSlots = 10;

// The instructions of this build's table, with their first phrases.
struct KnownInstruction {
  int n;
  const char* phrase;
};
constexpr KnownInstruction kKnownInstructions[] = {
    {kScriptHeaderInstruction, "QM2 script"},
    {kGlossaryDefinitionInstruction, "Define"},
};

}  // namespace

const char* FirstPhrase(int n) {
  for (const KnownInstruction& i : kKnownInstructions)
    if (i.n == n) return i.phrase;
  return "";
}

int InitScriptLine() {
  ScriptLine = ScriptLineRec{};
  ScriptLine.argtext = GiveSpaceFor<CStringHandle>(kArgumentSlots);
  ScriptLine.argint = GiveSpaceFor<int32_t>(kArgumentSlots);
  ScriptLine.argcode = GiveSpaceFor<uint32_t>(kArgumentSlots);
  ScriptLine.argreal = GiveSpaceFor<double>(kArgumentSlots);
  if (!ScriptLine.argtext || !ScriptLine.argint || !ScriptLine.argcode || !ScriptLine.argreal) return ABORT;
  for (int i = 0; i < kArgumentSlots; ++i) {
    CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(kScriptArgTextSize));
    if (h == nullptr) return ABORT;
    (*h)[0] = '\0';
    (*ScriptLine.argtext)[i] = h;
    (*ScriptLine.argint)[i] = 0;
    (*ScriptLine.argcode)[i] = 0;
    (*ScriptLine.argreal)[i] = 0.;
  }
  return OK;
}

int AppendScript(int n) {
  (void)n;   // the line is written from the instruction's phrases once the instruction table exists
  return 1;
}

int AppendScriptWith(int n, const char* argument) {
  if (argument != nullptr && ScriptLine.argtext != nullptr) MystrcpyStringToTable(ScriptLine.argtext, 0, argument);
  return AppendScript(n);
}

namespace {

bool IsMenuItemText(const std::string& text) {
  // The menus of the bar are made from these resources; their texts are the commands.
  for (int16_t id = 128; id <= 136; ++id) {
    const plat::MenuResource* menu = plat::GetMenuResource(id);
    if (menu == nullptr) continue;
    for (const plat::MenuItemResource& item : menu->items)
      if (!item.separator && item.text == text) return true;
  }
  return false;
}

// Whether the instruction's first phrase begins text, as a line names an instruction:
// case aside, and followed by the end, a blank or a digit unless it ends in punctuation.
bool NamesInstruction(const std::string& text, int n) {
  const std::string phrase = FirstPhrase(n);
  if (phrase.empty() || text.size() < phrase.size()) return false;
  for (std::size_t i = 0; i < phrase.size(); ++i)
    if (UpperCase(text[i]) != UpperCase(phrase[i])) return false;
  if (text.size() == phrase.size() || std::ispunct(static_cast<unsigned char>(phrase.back()))) return true;
  const char next = text[phrase.size()];
  return MySpace(next) || (next >= '0' && next <= '9');
}

// The instruction part of a line: label dropped, comment cut, trailing blanks cut.
std::string InstructionText(const char* line) {
  std::string s = line;
  if (!s.empty() && s[0] == '[') {
    const std::size_t close = s.find(']');
    if (close == std::string::npos) return std::string();
    s.erase(0, close + 1);
    std::size_t i = 0;
    while (i < s.size() && MySpace(s[i])) ++i;
    s.erase(0, i);
  }
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (quoted || s[i] != '-' || s[i + 1] != '-') continue;
    if (i + 2 < s.size() && s[i + 2] != '>' && s[i + 2] != '\xDD') {
      s.erase(i);
      break;
    }
  }
  while (!s.empty() && MySpace(s.back())) s.pop_back();
  return s;
}

}  // namespace

int ExecScriptLine(char** usedKeys, int window, int mode, int quiet, CStringHandle line, int32_t linePos,
                   int32_t* p_folderLinesPos, int* p_scriptChanged, int* p_keepLine) {
  (void)usedKeys;
  (void)linePos;
  (void)p_folderLinesPos;
  (void)p_scriptChanged;
  (void)p_keepLine;
  if (line == nullptr || *line == nullptr || (*line)[0] == '\0') return OK;
  const std::string text = InstructionText(*line);
  if (text.empty()) return OK;
  if (window == wGlossary && text.find("-->") != std::string::npos) return OK;
  // The script header line does nothing anywhere; a definition does nothing in the
  // Glossary window, whose compiler reads it itself.
  if (NamesInstruction(text, kScriptHeaderInstruction)) return OK;
  if (window == wGlossary && NamesInstruction(text, kGlossaryDefinitionInstruction)) return OK;
  int result = 0;
  // A line equal to a menu item's text names that command: a check accepts it, a run
  // chooses it from the menu in the line's window. The script instructions join when
  // their list is part of this build: until then other lines name nothing. The
  // Glossary and Interaction windows come with a project that is loaded: their lines
  // never run a command, nor open, launch or send anything.
  if (window != wGlossary && window != wInteraction && IsMenuItemText(text)) {
    if (mode != 0) return OK;
    result = DoCommand(window, MenuChoiceOf(text.c_str()));
    if (result == OK || result == RESUME) return OK;
    if (result == QUIT) return QUIT;
    if (result != NO) return result;   // a stop code of the command is passed up
    result = 0;
  }
  if (quiet) return result;
  const std::string message = std::string(">>> Script aborted on: ") + *line + "\r";
  Print(wTrace, message.c_str());
  return ABORT;
}
