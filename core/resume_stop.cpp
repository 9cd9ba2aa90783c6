// The floating Resume/Stop dialog (and its Resume/Undo/Stop variant) shown while a task runs.

#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"

// A forced call skips both early exits: it hides the dialogs even when ResumeStopOn says none is
// shown, and it picks the variant anew while one is up, so a changed UndoFlag takes effect.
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
  // The other variant is hidden first, so the two are never shown together.
  ShowFloatingDialog(undo ? FloatingDialog::ResumeStop : FloatingDialog::ResumeUndoStop, false);
  ShowFloatingDialog(undo ? FloatingDialog::ResumeUndoStop : FloatingDialog::ResumeStop, true);
  ResumeStopOn = 1;
  return 1;
}
