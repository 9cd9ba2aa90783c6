// The buttons of the control panel (window 20): each runs the command it names. The
// transposition field is read before any of them. A command that a button ran passes
// up its abandonment (and a quit), as the same command chosen from a menu does, so
// that whoever clicked learns that it failed; any other result leaves the click used.

#include "app/action_commands.h"
#include "app/device_commands.h"
#include "app/dialog_actions.h"
#include "app/file_commands.h"
#include "app/task_commands.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/input_transposition.h"
#include "core/messages.h"
#include "core/project_reset.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/decisions_document.h"
#include "grammar/derivation.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_display.h"
#include "grammar/production.h"
#include "grammar/rule_weights.h"
#include "grammar/weights_document.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/macroman.h"

namespace {

int PassedUp(int r) { return r == ABORT || r == STOP || r == QUIT ? r : kDialogUsed; }

// The items of the panel.
enum : int {
  kProduce = 1, kDeriveFurther = 2, kLoadDecisions = 3, kSaveDecisions = 4, kRepeat = 5, kShowGrammar = 6,
  kCheckMIDI = 7, kPlaySelection = 8, kExpandSelection = 9, kTemplates = 10, kAnalyze = 11, kLoadWeights = 12,
  kLearnWeights = 13, kSaveWeights = 14, kSetWeights = 15, kPanic = 16, kShowPeriods = 17, kTransposeInput = 18,
  kCaptureSelection = 21, kResetControllers = 22, kMute = 23,
};

// Derive further: the item in the window the last production used is derived again,
// with the weights and flags reset when the user wants it. ABORT on a cancel.
int DeriveFurtherButton() {
  if (CompileCheck() != OK) return kDialogUsed;
  if (!ResetWeights && Varweight) {
    const int a = Answer("Reset rule weights", 'Y');
    if (a == ABORT) return ABORT;
    if (a == YES) {
      ResetWeights = 1;
      NeverResetWeights = 0;
    }
  }
  if (!ResetFlags && Flagthere) {
    const int a = Answer("Reset rule flags", 'Y');
    if (a == ABORT) return ABORT;
    if (a == YES) ResetFlags = 1;
  }
  // No decision is recorded while the item is derived further.
  DeriveFurther = 1;
  const int r = ProduceItems(LastComputeWindow, /*replay=*/0, /*templates=*/0, nullptr);
  DeriveFurther = 0;
  return PassedUp(r);
}

// Load decisions: with the grammar copy of the file when there is no grammar, or when
// the user wants it for a grammar not compiled.
int LoadDecisionsButton() {
  if (IsEmpty(wGrammar)) return PassedUp(LoadDecisions(1));
  if (CompiledAl && CompiledGr) return PassedUp(LoadDecisions(0));
  GetMiName();
  if (Answer("Grammar may have changed.\rTry anyway", 'Y') != YES) return kDialogNotUsed;
  const int r = Answer("Load grammar/alphabet\rinserted in decision file", 'Y');
  if (r == ABORT) return ABORT;
  if (r == NO) return PassedUp(LoadDecisions(0));
  if (ResetProject(0) != OK) return ABORT;
  return PassedUp(LoadDecisions(1));
}

// One question of the repeat: Yes sets the switches; Cancel ends the questions.
int AskSwitch(const char* question, int* a, int* b) {
  const int r = Answer(question, 'N');
  if (r == YES) {
    *a = 1;
    if (b != nullptr) *b = 1;
  }
  return r;
}

// Repeat: the last item produced again from the start string with the recorded
// decisions, step by step or shown as the user chooses for this once.
int RepeatButton() {
  if (ProduceStackDepth == -1) {
    Alert1("Can't repeat… Decisions are lost!"_mr);
    return kDialogUsed;
  }
  if (ProduceStackDepth < 2) {
    Alert1("Can't repeat… No item produced"_mr);
    return kDialogUsed;
  }
  if (CompileOn) {
    Alert1("Can't repeat while compiling");
    return kDialogUsed;
  }
  if (!CompiledAl || !CompiledGr) {
    if (Answer("Grammar has changed.\rTry anyway", 'Y') != YES) return kDialogUsed;
    if (CompileCheck() != OK) return kDialogUsed;
  }
  const int step = StepProduce, display = DisplayProduce, trace = TraceProduce, improvize = Improvize;
  Improvize = 0;
  int r = OK;
  if (!StepProduce && AskSwitch("Step by step", &DisplayProduce, &StepProduce) == ABORT) r = ABORT;
  if (r == OK && !TraceProduce && AskSwitch("Show decisions", &DisplayProduce, &TraceProduce) == ABORT) r = ABORT;
  if (r == OK && !DisplayProduce && !StepProduce && AskSwitch("Display computation", &DisplayProduce, nullptr) == ABORT)
    r = ABORT;
  if (r == OK) {
    SetButtons(0);
    // From the start string, even while a performance, a time-setting or an encoding goes on.
    r = ProduceItems(wStartString, /*replay=*/1, /*templates=*/0, nullptr);
  }
  StepProduce = step;
  DisplayProduce = display;
  TraceProduce = trace;
  Improvize = improvize;
  SetButtons(1);
  if (r != OK) return r;
  // The stop ends what the replay left playing, and a task paused beneath it; with no
  // such task its STOP has nothing to stop.
  const bool beneath = PauseOn || TaskIsBusy();
  r = mStop(Nw);
  return r == STOP && !beneath ? kDialogUsed : r;
}

// Panic: every note of every channel off at once, whatever is queued.
void PanicButton() {
  if (!IsMidiDriverOn()) {
    Alert1("MIDI output is inactive (check the ‘Devices’ menu)"_mr);
    return;
  }
  SwitchOn(nullptr, wControlPannel, kPanic);
  FlushDriver();
  AllNotesOffAllChannels();
  Panic = 1;
  SwitchOff(nullptr, wControlPannel, kPanic);
}

}  // namespace

int ControlPannelAction(int item) {
  GetDialogValues(wControlPannel);
  switch (item) {
    case kProduce: return PassedUp(mProduce(Nw));
    case kDeriveFurther: return DeriveFurtherButton();
    case kLoadDecisions: return LoadDecisionsButton();
    case kSaveDecisions: return PassedUp(mSaveDecisions(wControlPannel));
    case kRepeat: return RepeatButton();
    case kShowGrammar:
      if (CompileCheck() == OK) DisplayGrammar(&Gram, wTrace, /*showcurrent=*/1, /*showweights=*/1, /*full=*/1);
      else Alert1("No valid grammar");
      break;
    case kCheckMIDI: {
      const int a = Answer("Check MIDI output", 'Y');
      if (a == YES) return PassedUp(mMIDIoutputcheck(wControlPannel));
      if (a == NO && Answer("Check MIDI input", 'Y') == YES) return PassedUp(mMIDIinputcheck(wControlPannel));
      break;
    }
    case kPlaySelection: return PassedUp(mPlaySelect(Nw));
    case kExpandSelection: return PassedUp(mExpandSelection(Nw));
    case kTemplates: return PassedUp(mTemplates(Nw));
    case kAnalyze: return PassedUp(mAnalyze(Nw));
    case kLoadWeights: return PassedUp(LoadWeights());
    case kLearnWeights: return PassedUp(LearnWeights());
    case kSaveWeights: return PassedUp(SaveWeights());
    case kSetWeights: return PassedUp(SetWeights());
    case kPanic: PanicButton(); break;
    case kShowPeriods: return PassedUp(mShowPeriods(Nw));
    case kTransposeInput:
      TransposeInput = 1 - TransposeInput;
      SwitchOnOff(nullptr, wControlPannel, kTransposeInput, TransposeInput);
      GetControlParameters();
      if (TransposeInput && ReadKeyBoardOn && Jcontrol == -1 && LastEditWindow != wScript && TransposeValue != 0)
        TypeTransposition();
      break;
    case kCaptureSelection: return PassedUp(mCaptureSelection(Nw));
    case kResetControllers: ResetMIDIControllers(/*now=*/1, /*all=*/1, /*spaced=*/0); break;
    // The external driver that muted the output is never active.
    case kMute: Alert1("‘Mute’ only works when Opcode OMS is active"_mr); break;
    default: break;
  }
  return kDialogUsed;
}
