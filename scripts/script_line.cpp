#include "scripts/script_line.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "scripts/do_script.h"
#include "scripts/execution.h"
#include "scripts/script_arguments.h"

ScriptLineRec ScriptLine;

namespace {

constexpr int16_t kFirstCommandMenu = 128, kLastCommandMenu = 136;
constexpr char kGuillemetArrow = '\xDD';   // '›'

std::string LastFailure;
int LastLineCommandResult = OK;

// The menu items that a line may name, from the menus' resources: their texts are the
// commands, and a retitled item (a window's name shown in its place) keeps its command.
const std::unordered_map<std::string, int32_t>& MenuItems() {
  static std::unordered_map<std::string, int32_t> items;
  static bool made = false;
  if (!made) {
    made = true;
    for (int16_t id = kFirstCommandMenu; id <= kLastCommandMenu; ++id) {
      const plat::MenuResource* menu = plat::GetMenuResource(id);
      if (menu == nullptr) continue;
      for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const plat::MenuItemResource& item = menu->items[i];
        if (item.separator || item.text.empty()) continue;
        items.emplace(item.text, (static_cast<int32_t>(id) << 16) | static_cast<int32_t>(i + 1));
      }
    }
  }
  return items;
}

// Whether the first phrase of n names the instruction of text: it begins text, case
// aside, and is followed by the end, a blank or a digit, unless it ends in punctuation.
bool NamesInstruction(const char* text, std::size_t length, int n) {
  const char* phrase = FirstPhrase(n);
  std::size_t k = 0;
  for (; phrase[k] != '\0' && k < kScriptArgTextSize - 1; ++k)
    if (k >= length || UpperCase(text[k]) != UpperCase(phrase[k])) return false;
  if (k == 0) return false;
  if (k == length) return true;
  const unsigned char last = static_cast<unsigned char>(phrase[k - 1]);
  if (last < 128 && std::ispunct(last)) return true;
  const char next = text[k];
  return MySpace(next) || (next >= '0' && next <= '9');
}

// The lowest instruction whose first phrase names the text, or -1.
int InstructionOf(const std::string& text) {
  int count = 0;
  const int* candidates = ScriptCandidates(static_cast<unsigned char>(text[0]), &count);
  for (int k = 0; k < count; ++k)
    if (NamesInstruction(text.data(), text.size(), candidates[k])) return candidates[k];
  return -1;
}

// The instruction part of a line: the label dropped, a comment cut, trailing blanks cut.
std::string InstructionText(const char* line) {
  const char* s = line;
  if (*s == '[') {
    const char* close = std::strchr(s, ']');
    if (close == nullptr) return std::string();
    s = close + 1;
    while (*s != '\0' && MySpace(*s)) ++s;
  }
  std::size_t length = std::strlen(s);
  bool quoted = false;
  for (std::size_t i = 0; i + 2 < length; ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (!quoted && s[i] == '-' && s[i + 1] == '-' && s[i + 2] != '>' && s[i + 2] != kGuillemetArrow) {
      length = i;
      break;
    }
  }
  while (length > 0 && MySpace(s[length - 1])) --length;
  return std::string(s, length);
}

// The argument texts of n back to their 200 bytes after a long one grew them.
void ShrinkArgumentTexts(int n) {
  const int nargs = ScriptArgCount(n);
  for (int i = 0; i < nargs && i < HandleCount(ScriptLine.argtext); ++i) {
    CStringHandle& h = (*ScriptLine.argtext)[i];
    if (h != nullptr && MyGetHandleSize(h) != kScriptArgTextSize) {
      (*h)[0] = '\0';
      MySetHandleSize(reinterpret_cast<Handle*>(&h), kScriptArgTextSize);
    }
  }
}

// What the line's messages said, from where the Trace window's text stood before it.
std::string TraceSince(int32_t from) {
  std::string reason;
  const int32_t end = GetTextLength(wTrace);
  for (int32_t k = from < 0 ? 0 : from; k < end; ++k) {
    const char c = GetTextChar(wTrace, k);
    if (c == '\r' || c == '\n') {
      if (!reason.empty() && reason.back() != ' ') reason += ' ';
    } else {
      reason += c;
    }
  }
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  return reason;
}

}  // namespace

const std::string& LastScriptLineFailure() { return LastFailure; }
int LastScriptLineCommandResult() { return LastLineCommandResult; }

int ParseScriptLine(const char* line, int window, std::string* p_text) {
  std::string text = line == nullptr ? std::string() : InstructionText(line);
  int n = kNoInstruction;
  if (text.empty()) n = kEmptyLine;
  else if (window != wGlossary && window != wInteraction && MenuItems().count(text) > 0) n = kMenuItemLine;
  else if (const int i = InstructionOf(text); i >= 0) n = i;
  if (p_text != nullptr) *p_text = std::move(text);
  return n;
}

bool NamesScriptLine(const char* text) { return ParseScriptLine(text, wScript, nullptr) != kNoInstruction; }

ReturnCode ExecScriptLine(char** usedKeys, int window, int mode, int quiet, CStringHandle line, int32_t linePos,
                          int32_t* p_folderLinesPos, int* p_scriptChanged, int* p_keepLine) {
  (void)linePos;
  LastFailure.clear();
  LastLineCommandResult = OK;
  if (line == nullptr || *line == nullptr || (*line)[0] == '\0') return OK;
  const std::string text = InstructionText(*line);
  if (text.empty()) return OK;
  if (window == wGlossary && text.find("-->") != std::string::npos) return OK;
  const int32_t traceStart = GetTextLength(wTrace);
  const bool scriptRan = ScriptExecOn > 0;

  // A line equal to a menu item's text runs that command (the Glossary and Interaction
  // windows run none: their texts only define).
  if (window != wGlossary && window != wInteraction) {
    const auto& items = MenuItems();
    const auto found = items.find(text);
    if (found != items.end()) {
      if (mode != kRunLine) return OK;
      int r = DoCommand(ScriptW, found->second);
      LastLineCommandResult = CommandResult;
      if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
      if (r == RESUME) r = OK;
      if (window == wScript && r != QUIT && scriptRan && ScriptExecOn == 0) r = ABORT;
      if (r != OK && r != QUIT) LastFailure = TraceSince(traceStart);
      return r;
    }
  }

  const int n = InstructionOf(text);
  // A definition in the Glossary window is the glossary compiler's to read and tell.
  if (n == kGlossaryDefinitionInstruction && window == wGlossary) return OK;
  int result = 0;
  if (n >= 0) {
    char lineRewritten = 0;
    result = GetScriptArguments(n, text.c_str(), 0);
    if (result == 1) {
      result = DoScript(usedKeys, window, mode, n, p_folderLinesPos, p_scriptChanged, &lineRewritten);
      if (mode == kRunLine && window == wScript && scriptRan && ScriptExecOn == 0 && !SoundOn && result != QUIT)
        result = ABORT;
      if (mode != kRunLine && lineRewritten) {
        const std::string rewritten = std::string(FirstPhrase(n)) + " \"" + *(*ScriptLine.argtext)[0] + "\"";
        MystrcpyStringToHandle(&line, rewritten.c_str());
        if (p_scriptChanged != nullptr) *p_scriptChanged = 1;
        if (p_keepLine != nullptr) *p_keepLine = 0;
      }
    } else if (result == 0 && ScriptArgCount(n) > 0 && GetTextLength(wTrace) == traceStart) {
      LastFailure = "its words don't fit the instruction ‘"_mr;
      LastFailure += h_Script != nullptr ? std::string(FirstPhrase(n)) : std::string();
      LastFailure += "’"_mr;
    }
    ShrinkArgumentTexts(n);
  }
  if (result == OK || result == FINISH) return result;
  if (LastFailure.empty()) LastFailure = TraceSince(traceStart);
  if (LastFailure.empty() && n < 0) LastFailure = "no script instruction or menu command begins it";
  if (quiet) return result;
  std::string message = ">>> Script aborted on: ";
  message += *line;
  message += "\r";
  Print(wTrace, message.c_str());
  return result == QUIT ? QUIT : ABORT;
}
