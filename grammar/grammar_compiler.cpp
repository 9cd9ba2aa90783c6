#include "grammar/grammar_compiler.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/messages.h"
#include "core/replaced_characters.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_errors.h"
#include "grammar/flags.h"
#include "grammar/grammar_display.h"
#include "grammar/grammar_spaces.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/k_parameters.h"
#include "grammar/rule_weights.h"
#include "grammar/time_patterns.h"
#include "grammar/trace_messages.h"
#include "grammar/variables.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/script_line.h"
#include "timing/item_reader.h"

int NotFoundMetronom;
int NotFoundNatureTime;
int JustCompiled;
long CompileDate;
int SUBthere;

void InitGrammarCompilerGlobals() {
  NotFoundMetronom = NotFoundNatureTime = 1;
  JustCompiled = 0;
  CompileDate = 0;
  SUBthere = 0;
}

namespace {

constexpr int kMaxInitText = 199;

// The linked documents a grammar names at its top.
const char* const kGrammarHeaders[] = {"-ho.", "-in.", "-gl.", "-se.", "-tb.", "-cs.", "-or.", "-md."};

bool BeginsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

bool IsGrammarHeader(const char* s) {
  for (const char* prefix : kGrammarHeaders)
    if (BeginsWith(s, prefix)) return true;
  return false;
}

// Reports to the user, as an alert or, while a script runs, as a line of the Trace window.
void Tell(const char* text) {
  if (ScriptExecOn) {
    Print(wTrace, text);
    Print(wTrace, "\r");
  } else {
    Alert1(text);
  }
}

// Every K parameter that the grammar left without a value gets 127.
void GiveKParametersAValue() {
  for (int k = 1; k <= MAXPARAMCTRL; ++k)
    if (ParamInit[k] == kNoParamValue) ParamInit[k] = ParamValue[k] = 127;
}

// A later compilation always has a later date, even within the same second: the
// derivation tells a recompilation by it.
long NewCompileDate() {
  const long now = static_cast<long>(std::time(nullptr));
  return now > CompileDate ? now : CompileDate + 1;
}

// The state a compilation changes in the Grammar window and in the run state, given
// back however it ends: the compile count, the window's changed flag (the rewritten
// labels, types and tempo are no edit of the user) and its selection.
class CompilationScope {
 public:
  CompilationScope() { ++CompileOn; }
  ~CompilationScope() {
    if (restoreWindow_) {
      Dirty[wGrammar] = dirty_;
      const int32_t length = GetTextLength(wGrammar);
      SelectBehind(Clamp(GramSelStart, length), Clamp(GramSelEnd, length), TEH[wGrammar]);
      if (Nw == wGrammar) Activate(TEH[wGrammar]);
    }
    --CompileOn;
  }
  CompilationScope(const CompilationScope&) = delete;
  CompilationScope& operator=(const CompilationScope&) = delete;

  // From here on the Grammar window's changed flag is given back.
  void KeepDirtyFlag() {
    dirty_ = Dirty[wGrammar];
    restoreWindow_ = true;
  }

 private:
  static int32_t Clamp(int32_t x, int32_t length) { return x < 0 ? 0 : x > length ? length : x; }
  int dirty_ = 0;
  bool restoreWindow_ = false;
};

// The "INIT:" line: checked as a script line; the first one is kept for the production.
// 1 to go on, 0 after its message; a line that can't be run counts as an error of the
// text, as a rule's does.
int InitLine(const char* line, int32_t linestart, int32_t end) {
  const char* text = line + 5;
  while (MySpace(*text)) ++text;
  if (*text == '\0') return 1;
  if (std::strlen(text) > static_cast<std::size_t>(kMaxInitText)) {
    PrintTrace("Too long argument for ‘INIT:’\r"_mr);
    ++N_err;
    return 0;
  }
  // Where the instruction begins in the window: after "INIT:" and its separators.
  int32_t at = linestart + 5;
  while (at < end && MySpace(GetTextChar(wGrammar, at))) ++at;
  int32_t lineEnd = at;
  while (lineEnd < end && GetTextChar(wGrammar, lineEnd) != '\r' && GetTextChar(wGrammar, lineEnd) != '\n') ++lineEnd;
  SelectBehind(at, lineEnd, TEH[wGrammar]);
  CStringHandle buffer = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(std::strlen(text)) + 4));
  if (buffer == nullptr) return 0;
  int32_t pos = at;
  if (ReadToBuff(YES, NO, wGrammar, &pos, end, &buffer) != OK) {
    MyDisposeHandle(&buffer);
    return 0;
  }
  ++ScriptExecOn;
  const int r = ExecScriptLine(nullptr, wScript, 2, 0, buffer, at, nullptr, nullptr, nullptr);
  EndScript();
  if (r != OK) {
    PrintTrace("Unable to make sense of ‘INIT:’\r"_mr);
    ++N_err;
    MyDisposeHandle(&buffer);
    return 0;
  }
  if (InitThere == 2) {
    MyDisposeHandle(&buffer);
    return 1;
  }
  InitThere = 2;
  MyDisposeHandle(&p_InitScriptLine);
  p_InitScriptLine = buffer;
  return 1;
}

// After the last line: an empty last subgrammar is dropped.
void DropEmptyLastSubgram() {
  if (Gram.p_subgram == nullptr) return;
  const int32_t n = Gram.number_gram;
  if (n >= 1 && n < HandleCount(Gram.p_subgram) && (*Gram.p_subgram)[n].number_rule == 0) {
    MyDisposeHandle(&(*Gram.p_subgram)[n].p_rule);
    Gram.number_gram = n - 1;
  }
  MaxGram = Gram.number_gram;
  if (Gram.number_gram <= 0) MyDisposeHandle(&Gram.p_subgram);
}

// A compilation cut short: nothing of it stays.
ReturnCode CutShort(int code) {
  if (Gram.p_subgram != nullptr && Gram.number_gram >= 1 && Gram.number_gram < HandleCount(Gram.p_subgram) &&
      (*Gram.p_subgram)[Gram.number_gram].number_rule == 0)
    --Gram.number_gram;
  MaxGram = Gram.number_gram;
  GiveKParametersAValue();
  ReleaseGrammarSpace();
  if (code == QUIT) return QUIT;
  if (code == STOP) return STOP;
  return ABORT;
}

// One rule of a non-deterministic pair, as the grammar listing writes it.
void ListRule(GramRec* p_gram, int32_t igram, int32_t irul) {
  ShowRule(p_gram, static_cast<int>(igram), static_cast<int>(irul), wTrace, 0, nullptr, 1, 1, 1);
}

void ClearFlags() {
  if (p_Flag == nullptr) return;
  const int32_t n = HandleCount(p_Flag);
  for (int32_t i = 1; i <= Jflag && i < n; ++i) (*p_Flag)[i] = 0;
}

}  // namespace

ReturnCode CompileGrammar(int mode) {
  if (CheckMemory() != OK || !CheckEmergency() || GetTuning() != OK) return ABORT;
  ResetPannel();
  {
    const int32_t length = GetTextLength(wTrace);
    SelectBehind(length, length, TEH[wTrace]);
    if (!ScriptExecOn) PrintBehind(wTrace, "\r");
  }
  const int32_t traceStart = GetTextLength(wTrace);

  WillRandomize = 0;
  Gram.truegrammar = Gram.hastemplates = Gram.hasprocedures = 0;
  CompiledGr = 0;
  NotFoundNatureTime = NotFoundMetronom = 1;
  NotQMCase[8] = 1;

  if (mode == 1 && IsEmpty(wGrammar)) {
    // Nothing to compile is no compiled grammar: the caller must not go on with it.
    Tell(NotQMCaseText[8]);
    return 0;
  }

  TextGetSelection(&GramSelStart, &GramSelEnd, TEH[wGrammar]);
  CompileDate = NewCompileDate();
  NoAlphabet = 1;
  GetAlphaName(wGrammar);
  N_err = 0;
  CompilationScope scope;

  if (!CompiledAl || AddVoksInGrammar() > 0) {
    CompiledGl = CompiledAl = 0;
    // Errors in the alphabet fail the grammar; a stop or quit is passed on as it is.
    const int r = CompileAlphabet();
    if (r != OK) return r < 0 ? r : 0;
  }
  if (mode == 1 && !CompiledPt) {
    const int r = CompilePatterns();
    if (r != OK) return r;
  }

  scope.KeepDirtyFlag();
  ReleaseGrammarSpace();
  if (GetGrammarSpace() != OK || ResetVariables(0) != OK) {
    ReleaseGrammarSpace();
    return ABORT;
  }
  Gram.number_gram = 1;
  if (MakeSubgram(1) != OK) {
    ReleaseGrammarSpace();
    return ABORT;
  }

  ShowMessage(0, wMessage, "Compiling subgrammar #1…"_mr);
  for (int32_t& flag : NotQMCase) flag = 0;
  NotQMCase[3] = NotQMCase[8] = 1;
  for (int k = 1; k <= MAXPARAMCTRL; ++k) ParamInit[k] = ParamValue[k] = kNoParamValue;
  InitThere = 0;
  p_InitScriptLine = nullptr;
  SUBthere = 0;
  Deactivate(TEH[wGrammar]);

  int32_t pos = 0, skipped = 0;
  int32_t end = GetTextLength(wGrammar);
  CStringHandle line = nullptr;
  bool inSection = false;   // inside a time-pattern or template section
  int ruleseen = 0;
  for (;;) {
    const int32_t before = pos;
    const int read = ReadLine(YES, wGrammar, &pos, end, &line, &skipped);
    if (read == 0) break;
    if (read != 1) {
      MyDisposeHandle(&line);
      ReleaseGrammarSpace();
      return ABORT;
    }
    const int32_t linestart = before + skipped;
    const char* s = *line;
    if (s[0] == '\0') continue;
    if (DoSystem() != OK) {
      MyDisposeHandle(&line);
      ReleaseGrammarSpace();
      return ABORT;
    }
    PleaseWait();
    if (inSection) {
      if (BeginsWith(s, "--")) inSection = false;
      continue;
    }
    if (RefuseReplacedLine(wGrammar, linestart, s)) {
      ++N_err;
      continue;
    }
    if (std::strcmp(s, "DATA:") == 0 || std::strcmp(s, "COMMENT:") == 0) break;
    if (std::strcmp(s, "TIMEPATTERNS:") == 0 || std::strcmp(s, "TEMPLATES:") == 0) {
      if (std::strcmp(s, "TEMPLATES:") == 0) Gram.hastemplates = 1;
      inSection = true;
      continue;
    }
    if (BeginsWith(s, "INIT:")) {
      if (!InitLine(s, linestart, end)) {
        MyDisposeHandle(&line);
        // Releasing the space forgets the count; the line's error must stay told.
        const auto errors = N_err;
        ReleaseGrammarSpace();
        N_err = errors;
        return 0;
      }
      continue;
    }
    if (Gram.number_gram == 1 && (*Gram.p_subgram)[1].number_rule == 0 && IsGrammarHeader(s)) continue;

    int32_t igram = 0, irul = 0;
    int isrule = 0, isseparator = 0;
    MyLock(0, reinterpret_cast<Handle>(line));
    const int r = ParseGrammarLine(line, &ruleseen, 0, &igram, &irul, &isrule, &isseparator);
    MyUnlock(reinterpret_cast<Handle>(line));
    if (r < 0 || (r != 0 && EmergencyExit)) {
      MyDisposeHandle(&line);
      ReleaseGrammarSpace();
      return r < 0 ? r : ABORT;
    }
    if (r > 0) {
      Print(wTrace, "\r");
      const int isFatal = ShowError(r, igram, irul);
      const std::string offending = std::string("??? ") + *line + "\r";
      Print(wTrace, offending.c_str());
      ++N_err;
      if (isFatal) {
        Tell("Fatal error found.  Compilation aborted…"_mr);
        break;
      }
    } else if (isrule && N_err == 0) {
      int changed = 0;
      Renumber(*line, linestart, &pos, igram, irul, &end, &changed);
    }

    int stop = MyButton(1);
    if (stop == 1) {
      Interrupted = 1;
      stop = InterruptCompile();
      if (stop == OK) stop = 0;
    }
    if (stop == 0 && EventState != NO) stop = EventState;
    if (stop != 0) {
      MyDisposeHandle(&line);
      return CutShort(stop);
    }
  }
  MyDisposeHandle(&line);

  DropEmptyLastSubgram();
  CheckGotoFailed();
  {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Errors: %ld", static_cast<long>(N_err));
    ShowMessage(1, wMessage, text);
  }
  GiveKParametersAValue();
  ClearFlags();
  SelectBehind(traceStart, GetTextLength(wTrace), TEH[wTrace]);

  if (N_err > 0 || !ruleseen) {
    // For the glossary, a grammar without rules is a compiled one. One with errors is
    // not: the next task compiles it again and tells them (the glossary's compilation
    // starts no other while one runs).
    if (mode == 1) ShowSelect(1, wTrace);
    else if (N_err == 0) CompiledAl = CompiledGr = 1;
    Gram.truegrammar = Gram.hastemplates = Gram.hasprocedures = 0;
    if (N_err > 0) return 0;
    if (mode == 1) {
      // Headers and remarks are no grammar: told like an empty window.
      Tell(NotQMCaseText[8]);
      return 0;
    }
    return 1;
  }

  JustCompiled = 1;
  CompiledGr = 1;
  Gram.truegrammar = 1;
  NotQMCase[8] = 0;
  for (const int32_t flag : NotQMCase)
    if (flag) Gram.truegrammar = 0;
  InsertSubgramTypes();
  for (int item : {4, 6, 11}) ShowPannel(wControlPannel, item);
  ResetRuleWeights(0);
  return 1;
}

int ShowNotQM() {
  if (!CompiledGr || Gram.truegrammar == 1) return 1;
  QMActivateWindow(-10, wTrace);
  // After the text the compilation left selected, which the report must not replace.
  const int32_t length = GetTextLength(wTrace);
  SelectBehind(length, length, TEH[wTrace]);
  Print(wTrace, "\rThis is not a true QM grammar.\rThe following features are not standard:\r");
  long n = 0;
  for (int i = 0; i < kNotQMCases; ++i) {
    if (!NotQMCase[i]) continue;
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "[%ld] %s\r", ++n, NotQMCaseText[i]);
    Print(wTrace, text);
  }
  ShowSelect(1, wTrace);
  Tell("Not a true QM grammar…"_mr);
  return 0;
}

int SameBuffer(TokenArray a, TokenArray b) {
  if (a == nullptr || b == nullptr) return a == b ? 1 : 0;
  const int32_t na = HandleCount(a), nb = HandleCount(b);
  for (int32_t i = 0; i + 1 < na && i + 1 < nb; i += 2) {
    if ((*a)[i] != (*b)[i] || (*a)[i + 1] != (*b)[i + 1]) return 0;
    if ((*a)[i] == kEndMark && (*a)[i + 1] == kEndMark) return 1;
  }
  // An array without its end mark matches nothing.
  return 0;
}

ReturnCode CheckDeterminism(GramRec* p_gram) {
  if (p_gram == nullptr) return 1;
  GramRec& grammar = *p_gram;
  if (ClearWindow(0, wTrace) != 1) return ABORT;
  const int32_t length = GetTextLength(wTrace);
  SelectBehind(length, length, TEH[wTrace]);
  Print(wTrace, "\r");
  int deterministic = 1;
  if (grammar.p_subgram == nullptr) return 1;
  const int32_t subgrams = HandleCount(grammar.p_subgram);
  for (int32_t i = 1; i <= grammar.number_gram && i < subgrams; ++i) {
    const SubgramRec& sub = (*grammar.p_subgram)[i];
    if (sub.p_rule == nullptr) continue;
    const int32_t rules = HandleCount(sub.p_rule);
    for (int32_t k = 1; k <= sub.number_rule && k < rules; ++k) {
      bool listed = false;
      for (int32_t l = k + 1; l <= sub.number_rule && l < rules; ++l) {
        if (!SameBuffer((*sub.p_rule)[k].p_leftarg, (*sub.p_rule)[l].p_leftarg)) continue;
        deterministic = 0;
        if (!listed) {
          Print(wTrace, "The following rules make the grammar non-deterministic:\r");
          ListRule(p_gram, i, k);
          listed = true;
        }
        ListRule(p_gram, i, l);
      }
    }
  }
  return deterministic;
}

ReturnCode InterruptCompile() {
  Interrupted = 1;
  const int grammarDirty = Dirty[wGrammar], alphabetDirty = Dirty[wAlphabet];
  Dirty[wGrammar] = Dirty[wAlphabet] = 0;
  SetResumeStop(0);
  const int r = WaitForResume();
  int result = OK;
  if (r == RESUME) {
    EventState = NO;
    if (Dirty[wGrammar] || Dirty[wAlphabet]) {
      // The edit stands: the flags stay as the user left them.
      Alert1("Grammar or alphabet changed. Must recompile");
      return ABORT;
    }
  } else {
    result = r == QUIT ? QUIT : ABORT;
  }
  Dirty[wGrammar] = grammarDirty;
  Dirty[wAlphabet] = alphabetDirty;
  return result;
}

ReturnCode PollCompileInterrupt() {
  int r = MyButton(1);
  if (r == 1) {
    r = InterruptCompile();
    if (r == OK) r = 0;
  }
  if (r != 0) return r;
  return EventState;
}
