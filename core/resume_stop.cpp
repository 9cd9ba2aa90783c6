// The floating Resume/Stop dialog (and its Resume/Undo/Stop variant) shown while a task runs.

#include "app/floating_dialogs.h"
#include "app/run_state.h"
#include "core/messages.h"
#include "grammar/derivation_display.h"
#include "scripts/execution.h"

int SetResumeStop(int force) {
  if (!force && (AlertOn || ButtonOn)) return 1;
  const bool taskRuns = ComputeOn || PolyOn || CompileOn || SoundOn || SelectOn || SetTimeOn || GraphicOn ||
                        PrintOn || HangOn || ScriptExecOn || WaitOn;
  if (!taskRuns) {
    if (ResumeStopOn || force) {
      ShowFloatingDialog(FloatingDialog::ResumeStop, false);
      ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
      ResumeStopOn = 0;
    }
    return 1;
  }
  if (!force && ResumeStopOn) return 1;
  const bool undo = UndoFlag != 0;
  ShowFloatingDialog(undo ? FloatingDialog::ResumeStop : FloatingDialog::ResumeUndoStop, false);
  ShowFloatingDialog(undo ? FloatingDialog::ResumeUndoStop : FloatingDialog::ResumeStop, true);
  ResumeStopOn = 1;
  return 1;
}
