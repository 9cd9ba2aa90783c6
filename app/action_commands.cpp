#include "app/action_commands.h"

#include "app/commands.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/interaction_document.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "midi/interaction.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"

namespace {

constexpr int kProduceButton = 1;   // the Control pannel's "Produce" button

// The random sequence before a production: OK to go on, NO when the user cancelled.
int PrepareRandomSequence() {
  if (WillRandomize && !AllowRandomize) {
    Alert1("Since ‘_randomize’ was found, button ‘Allow randomize’ has been checked"_mr);
    AllowRandomize = 1;
    SetButtons(1);
    QMActivateWindow(-5, wComputationSettings);
    return OK;
  }
  if (!AllowRandomize) {
    ResetRandom();
    return OK;
  }
  if (UsedRandom && !ScriptExecOn && !AEventOn && !AllItems) {
    UsedRandom = 0;
    if (Improvize == 0 || Improvize == 1) {
      const int a = Answer("Reset random sequence", Improvize ? 'Y' : 'N');
      if (a == ABORT) return NO;
      if (a == YES) ResetRandom();
    }
  }
  return OK;
}

}  // namespace

int mProduce(int w) {
  if (!ScriptExecOn && ResetScriptQueue() != OK) return NO;
  if (TaskIsBusy()) return NO;
  Preamble();
  GetValues(1);
  if (OutMIDI && Interactive && !LoadedIn) {
    if (!GetInName(wData)) GetInName(wGrammar);
    if (LoadInteraction(0) != OK) return OK;
  }
  if (!ScriptExecOn && IsEmpty(wGrammar)) {
    Alert1("Can't produce items because grammar is empty");
    return NO;
  }
  if (CompileCheck() != OK) return NO;
  if (PrepareRandomSequence() != OK) return NO;
  Ctrlinit();
  if (!ScriptExecOn && !AEventOn) OkWait = 1;
  SwitchOn(nullptr, wControlPannel, kProduceButton);
  const int r = ProduceItems(wStartString, 0, 0, nullptr);
  SwitchOff(nullptr, wControlPannel, kProduceButton);
  if (r == RESUME) return mResume(w);
  return r;
}

int mResume(int /*w*/) {
  StartCount();
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
  GetDialogValues(Nw);
  // The tempo and time-accuracy dialogs show their values afresh once they draw them.
  plat::SetCursorById(plat::watchCursor);
  PauseOn = 0;
  return RESUME;
}
