/*
 * Runs one production of items from a grammar. ProduceItems builds a Production whose Run calls
 * Prepare for the checks, questions and settings. Prepare then hands over to ProduceAll, when all
 * items or templates are wanted, or to Loop, which derives, prints and plays one item per turn.
 * Once ComputeOn has been raised, End always follows, whatever the result. The item stays in one
 * token buffer throughout, while options, counters and results pass through globals shared with
 * the rest of the program.
 */
#include "grammar/production.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/app_hooks.h"
#include "core/caret_moves.h"
#include "core/display_settings.h"
#include "core/document_windows.h"
#include "core/interaction_document.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/item_printer.h"
#include "grammar/print_result.h"
#include "grammar/produce_all.h"
#include "grammar/rewriting.h"
#include "grammar/rule_matching.h"
#include "grammar/rule_weights.h"
#include "grammar/variables.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_readiness.h"
#include "timing/continuous_control.h"
#include "timing/item_reader.h"
#include "timing/item_timing.h"
#include "timing/performance.h"
#include "timing/play_road.h"
#include "timing/time_setting.h"

// Text span of the last single item printed in OutputWindow. DataOrigin is also set on each turn
// before deriving, to the window's length at that moment.
int32_t DataOrigin, DataEnd;
// 0 while Compute is deriving, 1 once the item is finished or skipped.
int Final;

void InitProductionGlobals() {
  IgnoreUndefinedVariables = 0;
  ItemNumber = 0;
  DataOrigin = DataEnd = 0;
  Final = 0;
}

namespace {

// MaxDeriv goes back to this before each MakeComputeSpace, so stack growth in one production is
// not carried into the next.
constexpr int32_t kFreshMaxDeriv = 200;   // decisions a production's stacks start with
constexpr int32_t kTimeMax = 59944;       // ms: the computation time limit, when one is set

// The script instructions a production records.
constexpr int kRecordMetronome = 45, kRecordBufferLimitOn = 46, kRecordBufferLimitOff = 47,
              kRecordBufferSize = 48, kRecordQuantizeOn = 52, kRecordSetUpTime = 58, kRecordQuantization = 65,
              kRecordQuantizeOff = 72, kRecordDeftBufferSize = 73, kRecordProduce = 10, kRecordImprovize = 147;

// The index is tested first because Editable and TEH are indexed with it; callers rely on this
// before they use TEH[w].
bool HasText(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

void SelectEnd(int w) {
  if (!HasText(w)) return;
  const int32_t end = GetTextLength(w);
  SetSelect(end, end, TEH[w]);
}

// The window brought forward becomes the current one, as the front window is the one
// the next command acts on: the item just printed is what "Play selection" plays.
void ShowInFront(int w) {
  if (IsWindowIndex(w)) QMActivateWindow(-5, w);
}

// A right argument uses the variable, but no left argument and no glossary entry can rewrite it.
// With kVarInRightArg alone this is true; adding kVarInGlossary makes it false.
bool Undefined(int32_t status) {
  return (status & kVarInRightArg) && !(status & (kVarInLeftArg | kVarInGlossary));
}

// Entries count from 1, and the bound also respects the size of the handle: with Jvar 5 and a
// handle of 4 entries, only 1 to 3 are read.
bool SomeVariableUndefined() {
  if (p_VarStatus == nullptr) return false;
  const int32_t n = std::min<int32_t>(Jvar, HandleCount(p_VarStatus) - 1);
  for (int32_t i = 1; i <= n; ++i)
    if (Undefined((*p_VarStatus)[i])) return true;
  return false;
}

// "\rUndefined variables:\r" and each undefined name followed by a blank.
void ListUndefinedVariables() {
  SelectEnd(wTrace);
  Print(wTrace, "\rUndefined variables:\r");
  if (p_VarStatus == nullptr || p_Var == nullptr) return;
  const int32_t n = std::min({Jvar, HandleCount(p_VarStatus) - 1, HandleCount(p_Var) - 1});
  for (int32_t i = 1; i <= n; ++i) {
    if (!Undefined((*p_VarStatus)[i]) || (*p_Var)[i] == nullptr) continue;
    PrintHandle(wTrace, (*p_Var)[i]);
    Print(wTrace, " ");
  }
  ShowInFront(wTrace);
}

void ClearFlags() {
  if (p_Flag == nullptr) return;
  const int32_t n = std::min<int32_t>(Jflag, HandleCount(p_Flag) - 1);
  for (int32_t i = 1; i <= n; ++i) (*p_Flag)[i] = 0;
}

// Records instruction n with its arguments as argument texts 0, 1 ...
void Record(int n, std::initializer_list<std::string> arguments = {}) {
  // Arguments beyond the available slots are dropped. A missing or too small slot is passed over
  // but still uses up its position, so later arguments keep their places. The instruction is
  // appended in every case.
  int i = 0;
  for (const std::string& a : arguments) {
    if (ScriptLine.argtext == nullptr || i >= HandleCount(ScriptLine.argtext)) break;
    CStringHandle slot = (*ScriptLine.argtext)[i++];
    if (slot == nullptr || MyGetHandleSize(slot) < kScriptArgTextSize) continue;
    std::snprintf(*slot, kScriptArgTextSize, "%s", a.c_str());
  }
  AppendScript(n);
}

std::string Formatted(const char* format, double x) {
  char s[64];
  std::snprintf(s, sizeof s, format, x);
  return s;
}
std::string Formatted(const char* format, long x) {
  char s[64];
  std::snprintf(s, sizeof s, format, x);
  return s;
}

// The instructions that restore the metronome, buffer limit, quantization and
// set-up time of this production when the recorded script is run.
void RecordSettings() {
  Record(kRecordMetronome, {Formatted("%.0f", Qclock), Formatted("%.0f", Pclock)});
  if (UseBufferLimit) {
    Record(kRecordBufferLimitOn);
    // The recorded figure is half the size less one: a BufferSize of 1000 is written as 499.
    Record(kRecordBufferSize, {Formatted("%ld", static_cast<long>(BufferSize / 2 - 1))});
    Record(kRecordDeftBufferSize, {Formatted("%ld", static_cast<long>(DeftBufferSize / 2 - 1))});
  } else {
    Record(kRecordBufferLimitOff);
  }
  if (QuantizeOK) {
    Record(kRecordQuantization, {Formatted("%ld", static_cast<long>(Quantization))});
    Record(kRecordQuantizeOn);
  } else {
    Record(kRecordQuantizeOff);
  }
  Record(kRecordSetUpTime, {Formatted("%ld", static_cast<long>(SetUpTime))});
}

// The start symbol alone.
ReturnCode StartSymbol(TokenArray* pp) {
  // Four words make two pairs: the token T0 with kSignStart, then the pair of end marks at which
  // NoVariable stops. Whatever the buffer held before is lost.
  if (MySetHandleSize(pp, 4 * sizeof(int32_t)) != OK) return ABORT;
  (**pp)[0] = T0;
  (**pp)[1] = kSignStart;
  (**pp)[2] = (**pp)[3] = kEndMark;
  return OK;
}

// The item into text window w at its end, and the span it took.
ReturnCode PrintItem(int w, TokenArray* pp_item, int32_t* p_start, int32_t* p_end) {
  // Without a text window nothing is printed and the span is left untouched, so callers must set
  // it beforehand.
  if (!HasText(w)) return OK;
  *p_start = GetTextLength(w);
  int isrule = 0, headratio = 0;
  const int display = DisplayMode(pp_item, &isrule, &headratio);
  // The span is the text length before and after this call, so it is right only if the item is
  // added at the end of the window.
  const int r = PrintResult(display, w, headratio, isrule, pp_item);
  *p_end = GetTextLength(w);
  Dirty[w] = 1;
  return r;
}

// The Start string window emptied and given the start symbol, clean.
void StartStringIsS(int w) {
  if (!HasText(w)) return;
  SetSelect(0, GetTextLength(w), TEH[w]);
  TextDelete(w);
  TextInsert("S\r", 2, TEH[w]);
  // Cleared after the insertion, so that the default start string does not count as an unsaved
  // change.
  Dirty[w] = 0;
  TEH[w]->ResetModificationCount();
}

// One production, from its checks to its end steps.
class Production {
 public:
  // Without a caller's array, buffer_ points to own_, which Prepare fills with CreateBuffer. With
  // one, derivation works directly in the caller's array.
  Production(int w, int replay, int templates, TokenArray* pp_buffer)
      : w_(w), replay_(replay), templates_(templates), given_(pp_buffer), buffer_(pp_buffer ? pp_buffer : &own_) {}
  // Disposes of a caller's token array as well as the object's own, so whoever passes one to
  // ProduceItems gives it up.
  ~Production() { MyDisposeHandle(buffer_); }

  int Run() {
    const int r = Prepare();
    // A refusal before ComputeOn was raised has changed nothing that End would have to undo, so it
    // returns directly.
    if (!raised_) return r;
    return End(r);
  }

 private:
  bool PlayingSelection() const { return PlaySelectionOn > 0; }
  bool AnyOutput() const { return OutMIDI || OutCsound || WriteMIDIfile; }

  // Steps 1 to 13 and the production loop; the result before the end steps.
  int Prepare() {
    if (CheckEmergency() != OK) return ABORT;
    // A replay may start during these activities, but the states tested on the next line refuse it
    // too.
    if (!replay_ && (SetTimeOn || PrintOn || SoundOn || SelectOn)) return RESUME;
    if (CompileOn || GraphicOn || PolyOn) return RESUME;
    for (int d : {wGrammar, wAlphabet, wInteraction, wGlossary})
      if (SaveCheck(d) != OK) return 0;
    if (CompileCheck() != OK) return 0;
    if (!templates_ && CheckLoadedPrototypes() != OK) return 0;
    if (GetTuning() != OK) return ABORT;

    // Keep this together with raised_: End lowers the count only because Run sees the flag. Every
    // return below this point goes through End.
    ++ComputeOn;
    raised_ = true;
    ShownBufferSize = SaidTooComplex = 0;
    if (OutMIDI) {
      ResetMIDI(0);
      Interrupted = 0;
    }
    ForgetOldValues();

    if (!PlayingSelection()) {
      if (ResetControllers) ResetMIDIControllers(1, 1, 0);
      // InitThere 2 runs the initial script here, before anything is derived; the value 1 only
      // sets FirstTime further down.
      if (InitThere == 2 && p_InitScriptLine != nullptr) {
        ++ScriptExecOn;
        const int r = ExecScriptLine(nullptr, wScript, 0, 1, p_InitScriptLine, 0, nullptr, nullptr, nullptr);
        // Called before the result is tested, so that a script that failed is closed too.
        EndScript();
        if (r != OK) return 0;
      }
    }

    SelectEnd(wTrace);
    // Loop puts this value back after Compute, so a change made to SplitTimeObjects in the
    // meantime does not outlast the derivation.
    splitTimeObjects_ = SplitTimeObjects;
    if (LoadInteraction(0) != OK) return 0;

    if (!replay_ && !IgnoreUndefinedVariables && SomeVariableUndefined()) {
      // A run driven by a script or an event is not stopped by a question: it leaves a note in the
      // trace and goes on.
      if (ScriptExecOn || AEventOn) {
        PrintBehind(wTrace, "Undefined variables were found and ignored…\r"_mr);
      } else {
        const int a = Answer("Found undefined variable(s). Proceed", 'Y');
        if (a == ABORT) return ABORT;
        if (a == NO) {
          ListUndefinedVariables();
          return 0;
        }
        // Only YES is remembered. Any other answer still lets this production proceed, and the
        // question comes back next time.
        if (Answer("Ignore undefined variables in the future", 'Y') == YES) IgnoreUndefinedVariables = 1;
      }
    }

    PedalOrigin = -1;
    ClearFlags();
    if (!replay_ && !DeriveFurther) GetValues(1);
    // Must precede MakeComputeSpace, which is given this size.
    MaxDeriv = kFreshMaxDeriv;
    if (given_ == nullptr && CreateBuffer(buffer_) != OK) return ABORT;
    if (MakeComputeSpace(MaxDeriv) != OK) return ABORT;

    // Asked only when weights vary, are not reset automatically and may have moved since
    // compilation. JustCompiled is cleared below, so a later production without a new compilation
    // can ask.
    if (!ResetWeights && !NeverResetWeights && Varweight && !JustCompiled) {
      const int a = Answer("Reset rule weights to initial values", 'N');
      if (a == ABORT) return ABORT;
      if (a == YES) ResetRuleWeights(0);
      else if (Answer("OK to never reset rule weights", 'Y') == YES) NeverResetWeights = 1;
    }
    JustCompiled = 0;

    // Settings are recorded before the run and the produce instruction in End, so a replayed
    // script restores them first.
    if (ScriptRecOn && !PlayingSelection()) RecordSettings();

    StartCount();
    SelectEnd(wTrace);
    LimCompute = LimTimeSet = 0;
    TimeMax = kTimeMax;
    MaxComputeTime = 0;
    Nplay = 1;
    SynchroSignal = 0;
    FirstTime = !PlayingSelection() && InitThere == 1;

    if (!PlayingSelection()) {
      if (DisplayItems && !templates_) ShowInFront(OutputWindow);
      if (AllItems || templates_) {
        // ProduceAll does the whole job and Loop is not entered. Every result except QUIT, ABORT
        // included, becomes OK here.
        const int r = ProduceAll(&Gram, buffer_, templates_);
        return r == QUIT ? QUIT : OK;
      }
    }

    if (given_ == nullptr && IsEmpty(w_)) {
      // Only the Start string window receives a default; any other empty window ends the
      // production quietly with nothing produced.
      if (w_ != wStartString) return OK;
      StartStringIsS(w_);
    }

    if (IsMidiDriverOn()) ComputeStart = GetDriverTime();
    ItemNumber = 0;
    if (Improvize && ShowGraphic) ClearWindow(0, wGraphic);
    return Loop();
  }

  // Step 14: one item per turn.
  int Loop() {
    // Improvising goes round until a stop code or an error. Otherwise a further turn comes only
    // when PlayBuffer returns RESUME.
    for (;;) {
      if (!Improvize || ShowMessages) ShowMessage(0, wMessage, "Producing item(s)…"_mr);
      // Restored on each turn, so that a larger size reached by one item does not carry over to
      // the next.
      BufferSize = DeftBufferSize;
      SkipFlag = 0;
      DisplayStackIndex = ProduceStackIndex = 0;

      if ((PlayingSelection() || ResetWeights) && Varweight) {
        // Weights belong to the compiled grammar, so it must be compiled before they are reset.
        if (!CompiledGr && CompileCheck() != OK) return 0;
        ResetRuleWeights(0);
      }
      if (PlayingSelection() || ResetFlags) ClearFlags();

      if (!PlayingSelection()) {
        if (DisplayProduce) {
          SelectEnd(wTrace);
          Print(wTrace, "\r");
        }
        if (ShowMessages) {
          char line[kMessageSize];
          if (Improvize) std::snprintf(line, sizeof line, "Computing item #%ld…"_mr, static_cast<long>(ItemNumber));
          else std::snprintf(line, sizeof line, "%s", "Computing item…"_mr);
          ShowMessage(0, wMessage, line);
        }
      }

      const bool further = DeriveFurther && !PlayingSelection();
      // A caller's buffer is never refilled: a second turn goes on from what the first one left in
      // it.
      if (given_ == nullptr) {
        if (const int r = TakeStartItem(further); r != OK) return r;
      }

      DataOrigin = GetTextLength(OutputWindow);
      if (!PlayingSelection()) SelectEnd(OutputWindow);
      if (LengthOf(buffer_) <= 0) {
        Alert1(further ? "Item is empty. Can't derive further" : "Empty start string. Can't produce anything");
        return 0;
      }

      Final = 0;
      Prod = 1.0;
      if (!PlayingSelection() && ShowItem(0, &Gram, 0, buffer_, replay_, kProduction, 0) == ABORT) return ABORT;
      if (given_ == nullptr) LastComputeWindow = w_;

      int32_t length = LengthOf(buffer_);
      // Length and replay_ are passed by address, so Compute may change them; the ShowItem call
      // further down uses replay_ as Compute left it.
      const int c = Compute(buffer_, 1, Gram.number_gram, &length, &replay_);
      // QUIT always ends the production. Any other failure is let through when SkipFlag is set,
      // which allows improvising to drop this item and go on.
      if (c == QUIT || (c != OK && !SkipFlag)) return c;

      if (!ShowGraphic && !PlayingSelection() && DisplayItems) ShowInFront(OutputWindow);
      Final = 1;
      ResetDone = OkShowExpand = 0;
      SplitTimeObjects = splitTimeObjects_;

      if (Improvize && !PlayingSelection()) {
        if (SkipFlag) continue;
        if (DisplayItems) {
          // Local variables, so improvised items leave DataOrigin and DataEnd alone.
          int32_t start = 0, end = 0;
          const int p = PrintItem(OutputWindow, buffer_, &start, &end);
          if (p == ABORT || p == QUIT) return p;
          ShowSelect(1, OutputWindow);
        }
        if (!AnyOutput()) continue;
        const int r = PlayBuffer(buffer_, 0);
        if (r == ABORT || r == QUIT) return r;
        continue;
      }

      // In step or trace mode this last display of the item is left out.
      if (!StepProduce && !TraceProduce && !PlayingSelection()) {
        const int r = ShowItem(0, &Gram, 0, buffer_, replay_, kProduction, 0);
        if (r == ABORT || r == QUIT) return r;
      }
      if (!PlayingSelection() && DisplayItems) {
        const int p = PrintItem(OutputWindow, buffer_, &DataOrigin, &DataEnd);
        if (p == ABORT || p == QUIT) return p;
        if (HasText(OutputWindow)) SetSelect(DataOrigin, DataEnd, TEH[OutputWindow]);
        ShowInFront(OutputWindow);
        // A displayed item is left selected and is not played here; PlayBuffer below is reached
        // only when display is off or a selection is being played.
        return OK;
      }
      if (!AnyOutput()) return OK;
      const int r = PlayBuffer(buffer_, 0);
      if (r != RESUME) return r;
    }
  }

  // Step 14d: the item to derive, from the start string or the item selected in the
  // output window. OK (the buffer may be empty) or a stop code.
  int TakeStartItem(bool further) {
    if (further) {
      if (Improvize || !DisplayItems) return OK;   // the item in the buffer goes on
      ShowMessage(0, wMessage, "Deriving same item further…"_mr);
      // The item is encoded again from the text in the output window, so derivation starts from
      // what is selected there.
      return Encoded(SelectionToBuffer(1, 0, OutputWindow, buffer_, nullptr));
    }
    // When nothing is selected, the text of the window is not read and derivation starts from the
    // start symbol.
    if (SelectSomething(w_)) return Encoded(SelectionToBuffer(1, 0, w_, buffer_, nullptr));
    return StartSymbol(buffer_);
  }

  // A selection that gave nothing leaves an empty buffer behind; a stop or an abort
  // that reached the encoding ends the production.
  int Encoded(int r) {
    if (r == ABORT || r == QUIT || r == STOP) return r;
    // 1 is the success code here. Anything else becomes a lone pair of end marks, which gives Loop
    // an empty item to report.
    if (r != 1 || *buffer_ == nullptr) {
      if (MySetHandleSize(buffer_, 2 * sizeof(int32_t)) != OK) return ABORT;
      (**buffer_)[0] = (**buffer_)[1] = kEndMark;
    }
    return OK;
  }

  // Step 15.
  ReturnCode End(int result) {
    if (ComputeOn > 0) --ComputeOn;
    SetButtons(1);
    ResetMIDIfile();
    // A QUIT that arrives while MIDI is being reset replaces the production's own result.
    if (ResetMIDI(1) == QUIT) result = QUIT;
    if (ResetControllers) ResetMIDIControllers(1, 0, 1);
    PedalOrigin = -1;
    Maxitems = 0;
    if (!ShowGraphic) {
      if (PlayingSelection()) return result;   // the buffer goes with this object
      if (DisplayItems && !templates_) ShowInFront(OutputWindow);
    }
    // Tested again because a played selection gets this far when ShowGraphic is on, and it must
    // not be recorded as a production.
    if (!PlayingSelection()) Record(Improvize ? kRecordImprovize : kRecordProduce);
    return result;
  }

  const int w_;
  // Not const, unlike its neighbours, because Compute receives its address.
  int replay_;
  const int templates_;
  // Null means that this object makes its own buffer and that Loop fills it on each turn through
  // TakeStartItem.
  TokenArray* const given_;
  TokenArray own_ = nullptr;
  TokenArray* const buffer_;
  bool raised_ = false;
  int splitTimeObjects_ = 0;
};

}  // namespace

int ProduceItems(int w, int replay, int templates, TokenArray* pp_buffer) {
  Production production(w, replay, templates, pp_buffer);
  return production.Run();
}

// Returns 1 when no token can be rewritten any more, and also for a null item. The start symbol
// followed by end marks gives 0.
int NoVariable(const TokenArray* pp_item) {
  if (pp_item == nullptr || *pp_item == nullptr) return 1;
  const int32_t words = HandleCount(*pp_item);
  // Tokens are pairs of words; the test on i + 1 keeps an odd last word from being read as one.
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t code = (**pp_item)[i], value = (**pp_item)[i + 1];
    if (code == kEndMark && value == kEndMark) return 1;
    if (code == T0 && value == kSignStart) return 0;
    if (code != T4) continue;
    const int32_t status =
        p_VarStatus != nullptr && value >= 1 && value < HandleCount(p_VarStatus) ? (*p_VarStatus)[value] : 0;
    if (status & (kVarInLeftArg | kVarInGlossary)) return 0;
    // With no status known, the variable counts as rewritable until both grammar and glossary are
    // compiled. One found only in right arguments has a nonzero status and is passed over like a
    // terminal.
    if (status == 0 && !(CompiledGr && CompiledGl)) return 0;
  }
  return 1;
}
