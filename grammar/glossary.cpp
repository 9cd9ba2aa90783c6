#include "grammar/glossary.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_spaces.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/rule_weights.h"
#include "grammar/terminals.h"
#include "grammar/variables.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/script_line.h"

int UpdateGlossary() {
  if (!LoadedGl) {
    if (GetGlName(wData) || GetGlName(wGrammar)) {
      if (LoadGlossary(0, 0) != OK) {
        CompiledGl = 0;
        return 0;
      }
    }
    if (!LoadedGl) {
      CompiledGl = 1;
      return OK;
    }
  }
  if (!CompiledGl) return CompileGlossary();
  return OK;
}

namespace {

constexpr std::size_t kMaxKeyword = 31;

void Tell(const char* format, const char* s) {
  char line[kMessageSize + 256];
  std::snprintf(line, sizeof line, format, s);
  Print(wTrace, line);
}

void ShowErrorCount() {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Errors: %ld", static_cast<long>(N_err));
  ShowMessage(1, wMessage, line);
}

// The glossary grammar's one subgrammar, with a rule record for each of n lines.
ReturnCode MakeGlossaryGrammar(int32_t n) {
  GlossGram.p_subgram = GiveSpaceFor<SubgramRec>(2);
  if (GlossGram.p_subgram == nullptr) return ABORT;
  (*GlossGram.p_subgram)[0] = (*GlossGram.p_subgram)[1] = SubgramRec{};
  GlossGram.number_gram = 1;
  SubgramRec& sub = (*GlossGram.p_subgram)[1];
  sub.type = SUB1type;
  sub.seed = -1;
  Hdl<RuleRec> rules = GiveSpaceFor<RuleRec>(static_cast<int64_t>(n) + 1);
  if (rules == nullptr) return ABORT;
  for (int32_t j = 0; j <= n; ++j) {
    RuleRec r{};
    r.operator_ = 1;   // "-->"
    r.mode = 1;        // LEFT
    r.weight = r.currweight = 127;
    (*rules)[j] = r;
  }
  (*GlossGram.p_subgram)[1].p_rule = rules;
  return OK;
}

// The lines that a compilation reads: comments dropped, empty ones not counted.
int32_t CountLines(int* p_result) {
  int32_t n = 0, pos = 0, skipped = 0;
  const int32_t end = GetTextLength(wGlossary);
  CStringHandle line = nullptr;
  while ((*p_result = ReadLine(YES, wGlossary, &pos, end, &line, &skipped)) == 1)
    if ((*line)[0] != '\0') ++n;
  MyDisposeHandle(&line);
  if (*p_result == 0) *p_result = OK;
  return n;
}

// The end (one past) of the variable name at s, with its name as the table keeps it.
const char* VariableEnd(const char* s, std::string* name) {
  if (*s == '|') {
    const char* close = std::strchr(s + 1, '|');
    if (close == nullptr) return nullptr;
    name->assign(s + 1, close);
    return close + 1;
  }
  const char* t = s;
  while (OkChar(*t)) ++t;
  while (t > s && t[-1] == '_') --t;   // prolongations that follow the variable
  name->assign(s, t);
  return t;
}

const char* SkipBlanks(const char* s) {
  while (*s != '\0' && MySpace(*s)) ++s;
  return s;
}

// A stretch of text [from, to) encoded as kind; null after the encoder's message. A
// stop of the user leaves its code in *p_status.
TokenArray EncodeSide(const char* from, const char* to, int kind, int* p_status) {
  if (to <= from) {
    // An empty definition: the variable stands for nothing.
    TokenArray a = GiveSpaceFor<int32_t>(2);
    if (a != nullptr) (*a)[0] = (*a)[1] = kEndMark;
    return a;
  }
  const char* start = from;
  const char* last = to - 1;
  return Encode(1, 0, 0, &start, &last, nullptr, nullptr, nullptr, kind, nullptr, 0, p_status);
}

// The user hears of the glossary's definitions that no item can use, by name.
void TellNoteNames(const std::vector<std::string>& notes) {
  std::string list;
  for (const std::string& n : notes) list += (list.empty() ? "" : " ") + n;
  char line[kMessageSize];
  std::snprintf(line, sizeof line,
                "These glossary variables are note names, which items read as notes, so their definitions are "
                "never used: %s"_mr,
                list.c_str());
  // A list too long for the alert ends with an ellipsis; the Trace window has every name.
  if (std::strlen(line) + 1 >= sizeof line) std::strcpy(line + sizeof line - 4, "…"_mr);
  Alert1(line);
}

// What the reading of one line says.
enum class LineOutcome { kRule, kIgnored, kError, kStop };

// Reads one definition line into rule irul of the glossary grammar. A name that
// reads as a note is no variable: it is told, added to *p_notes, and not defined.
LineOutcome ReadDefinition(const std::string& text, const std::string& keyword, int32_t irul,
                           std::vector<std::string>* p_notes) {
  const char* s = text.c_str();
  bool arrowForm = false;
  if (!keyword.empty() && text.compare(0, keyword.size(), keyword) == 0) {
    s += keyword.size();
  } else if (text.find("-->") != std::string::npos) {
    arrowForm = true;
  } else {
    return LineOutcome::kIgnored;
  }
  auto failed = [&]() {
    ++N_err;
    if (arrowForm) Tell("%s\r", text.c_str());
    return LineOutcome::kError;
  };
  s = SkipBlanks(s);
  if (!((*s >= 'A' && *s <= 'Z') || *s == '|')) {
    const char c[2] = {*s, '\0'};
    Tell("Left argument in glossary must be a variable, starting with uppercase character or ‘|’. Can't make sense "
         "of ‘%s’…\r"_mr,
         c);
    return failed();
  }
  std::string name;
  const char* end = VariableEnd(s, &name);
  if (end == nullptr || name.empty()) {
    Tell("Left argument in glossary must be a variable, starting with uppercase character or ‘|’. Can't make sense "
         "of ‘%s’…\r"_mr,
         "|");
    return failed();
  }
  const int32_t known = FindVariable(name.c_str());
  if (known > 0) {
    if (p_VarStatus == nullptr || known >= HandleCount(p_VarStatus)) {
      if (Beta) Alert1("Err. CompileGlossary(). Variable index");
      return LineOutcome::kStop;
    }
    const int32_t status = (*p_VarStatus)[known];
    if (status & kVarInGlossary) {
      Tell("Can't accept multiple definitions of variable ‘%s’ in glossary.\r"_mr, name.c_str());
      return failed();
    }
    if (status & kVarInLeftArg) Tell("Variable ‘%s’ is already derived in grammar. Probably a mistake.\r"_mr, name.c_str());
  }
  int status = 1;
  TokenArray left = EncodeSide(s, end, kGlossaryLeftText, &status);
  if (status != 1) {
    MyDisposeHandle(&left);
    return LineOutcome::kStop;
  }
  if (left == nullptr) return failed();
  // Note names come before variables wherever an item is read: a definition of one
  // would rewrite that note in some items only (those that hold variables too).
  if (HandleCount(left) >= 2 && (*left)[0] == T25) {
    MyDisposeHandle(&left);
    Tell("‘%s’ is the name of a note, which items read as that note: the glossary's definition of it is never "
         "used\r"_mr,
         name.c_str());
    p_notes->push_back(name);
    return LineOutcome::kIgnored;
  }
  RuleRec& rule = (*(*GlossGram.p_subgram)[1].p_rule)[irul];
  rule.p_leftarg = left;
  s = SkipBlanks(end);
  if (arrowForm) {
    if (std::strncmp(s, "-->", 3) != 0) {
      Print(wTrace, "Left argument in glossary may contain only a variable\r");
      MyDisposeHandle(&rule.p_leftarg);
      return failed();
    }
    s = SkipBlanks(s + 3);
  }
  TokenArray right = EncodeSide(s, s + std::strlen(s), kGlossaryRightText, &status);
  if (status != 1) {
    MyDisposeHandle(&right);
    MyDisposeHandle(&rule.p_leftarg);
    return LineOutcome::kStop;
  }
  if (right == nullptr) {
    MyDisposeHandle(&rule.p_leftarg);
    return failed();
  }
  rule.p_rightarg = right;
  return LineOutcome::kRule;
}

// After a reading without errors: the variables that definitions use and that the
// glossary defines nowhere. Each is an error.
void TellUndefinedVariables() {
  if (p_VarStatus == nullptr || p_Var == nullptr) return;
  const int32_t slots = HandleCount(p_VarStatus) < HandleCount(p_Var) ? HandleCount(p_VarStatus) : HandleCount(p_Var);
  bool told = false;
  for (int32_t i = 1; i <= Jvar && i < slots; ++i) {
    const int32_t status = (*p_VarStatus)[i];
    if (!(status & kVarInGlossaryRight) || (status & kVarInGlossary) || (*p_Var)[i] == nullptr) continue;
    if (!told) Print(wTrace, "\rUNDEFINED VARIABLES IN GLOSSARY:\r");
    told = true;
    Tell("%s ", *(*p_Var)[i]);
    ++N_err;
  }
  if (told) Print(wTrace, "\r");
}

// The note convention a glossary line may change is given back when the compilation ends.
class ConventionKept {
 public:
  ConventionKept() : convention_(NoteConvention) {}
  ~ConventionKept() { Restore(); }
  ConventionKept(const ConventionKept&) = delete;
  ConventionKept& operator=(const ConventionKept&) = delete;
  void Restore() {
    if (NoteConvention == convention_) return;
    NoteConvention = convention_;
    SetNoteNames();
  }

 private:
  int convention_;
};

// Every way out of a compilation that has begun: the glossary grammar kept or
// released, the compile count lowered.
int Finish(int result) {
  --CompileOn;
  if (result == OK) {
    CompiledGl = 1;
    return OK;
  }
  CompiledGl = 0;
  ReleaseGlossarySpace();
  return ABORT;
}

}  // namespace

int CompileGlossary() {
  if (DoSystem() != OK) return ABORT;
  if (ReleaseGlossarySpace() != OK) return ABORT;
  if (CompiledAl && !CompiledGr && AddVoksInGrammar() > VoksInGrammar) CompiledAl = 0;
  if (!CompiledGr || !CompiledAl) {
    if (CompileGrammar(2) != OK) return 0;
    if (ResetRuleWeights(0) == ABORT) return ABORT;
  }
  if (DoSystem() != OK) return ABORT;
  {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Compiling ‘%s’ glossary…"_mr,
                  FileName[wGlossary][0] != '\0' ? FileName[wGlossary] : DeftName[wGlossary]);
    ShowMessage(1, wMessage, line);
  }
  if (p_Var == nullptr && GetVariableSpace() != OK) return ABORT;
  const int reset = ResetVariables(12);
  if (reset != OK) return reset;
  if (p_Flagname == nullptr && GetFlagSpace() != OK) return ABORT;

  ConventionKept convention;
  ++CompileOn;
  CompiledGl = 1;   // for the duration: nothing the lines run compiles the glossary again
  N_err = 0;
  int read = OK;
  const int32_t lines = CountLines(&read);
  if (read != OK || MakeGlossaryGrammar(lines) != OK) return Finish(ABORT);
  {
    const int32_t length = GetTextLength(wTrace);
    SelectBehind(length, length, TEH[wTrace]);
  }
  std::string keyword = FirstPhrase(kGlossaryDefinitionInstruction);
  if (keyword.size() > kMaxKeyword) keyword.resize(kMaxKeyword);

  int32_t irul = 1, pos = 0, skipped = 0;
  const int32_t end = GetTextLength(wGlossary);
  std::vector<std::string> notes;   // the definitions of names that read as notes
  CStringHandle line = nullptr;
  bool stopped = false;
  while (!stopped && irul <= lines) {
    const int32_t before = pos;
    const int r = ReadLine(YES, wGlossary, &pos, end, &line, &skipped);
    if (r == 0) break;
    if (r != 1) {
      stopped = true;
      break;
    }
    std::string text = *line;
    if (!text.empty() && text[0] == '[') {
      const std::size_t close = text.find(']');
      if (close == std::string::npos) continue;
      text.erase(0, close + 1);
    }
    std::size_t first = 0;
    while (first < text.size() && MySpace(text[first])) ++first;
    text.erase(0, first);
    if (text.empty()) continue;

    // The line runs as a script line of the Glossary window, which allows only what a glossary is for.
    const int ran = ExecScriptLine(nullptr, wGlossary, 0, 0, line, before + skipped, nullptr, nullptr, nullptr);
    if (ran == QUIT) {
      stopped = true;
      break;
    }
    if (ran != OK) ++N_err;

    switch (ReadDefinition(text, keyword, irul, &notes)) {
      case LineOutcome::kRule: ++irul; break;
      case LineOutcome::kStop: stopped = true; break;
      case LineOutcome::kIgnored: case LineOutcome::kError: break;
    }
    if (!stopped && PollCompileInterrupt() != 0) stopped = true;
  }
  MyDisposeHandle(&line);
  (*GlossGram.p_subgram)[1].number_rule = irul - 1;
  convention.Restore();
  if (!notes.empty()) TellNoteNames(notes);

  if (!stopped && N_err == 0 && irul > 1) TellUndefinedVariables();
  if (stopped) return Finish(ABORT);
  if (N_err == 0) {
    if (irul == 1) {
      // No definition: compiled, with no glossary grammar to derive through.
      ReleaseGlossarySpace();
    } else {
      ShowErrorCount();
    }
    return Finish(OK);
  }
  Print(wTrace, "\rError(s) in 'Glossary' window.\r\r");
  ShowSelect(1, wTrace);
  ShowErrorCount();
  return Finish(ABORT);
}
