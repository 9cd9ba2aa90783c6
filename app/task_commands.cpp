/*
 * Suspends a running task by turning the event loop inside the paused call, and ends one with a
 * result code handed to the caller. A pause lasts until a turn returns a code that EndsPause
 * accepts; EventState then carries the request to abort, quit or go on. Stopping takes the pause
 * dialogs down, waits for the last sounds unless a wait is on already, and settles whether a
 * running script continues.
 */
#include "app/task_commands.h"

#include "core/app_hooks.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/derivation_display.h"
#include "grammar/grammar_compiler.h"
#include "grammar/metronome_procedures.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "timing/performance.h"
#include "timing/time_accuracy_settings.h"

namespace {

bool EndsPause(int r) {
  return r == RESUME || r == STOP || r == ABORT || r == QUIT || (StepProduce && r == UNDO);
}

void HidePauseDialogs() {
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
}

// The front dialog's values, the tempo and the time accuracy as they now are.
void AfterPause() {
  GetDialogValues(Nw);
  SetTempo();
  SetTimeAccuracy();
  plat::SetCursorById(plat::watchCursor);
  // mPause sets this flag but does not clear it; while it stays 1, another mPause returns OK at
  // once.
  PauseOn = 0;
}

}  // namespace

ReturnCode mPause(int /*w*/) {
  if (!(TaskIsBusy() || HangOn || ScriptExecOn) || PauseOn) return OK;
  SetButtons(1);
  PauseOn = 1;
  Interrupted = 1;
  const long compiled = CompileDate;
  UndoFlag = 0;
  SetResumeStop(1);
  int r = OK;
  do {
    r = MainEvent();
  } while (!EndsPause(r));
  if (r == ABORT || r == QUIT) EventState = r;
  // The paused task began with the grammar as compiled before, so a new CompileDate forces ABORT
  // in EventState even when RESUME makes the return value OK.
  if (CompileDate != compiled) {
    ShowMessage(1, wMessage, "Grammar changed or recompiled. Must abort…"_mr);
    EventState = ABORT;
    return r == RESUME ? OK : r;
  }
  switch (r) {
    case STOP:
      EventState = ABORT;
      return STOP;
    case RESUME:
      EventState = NO;
      return OK;
    default:
      return r;
  }
}

ReturnCode mStop(int /*w*/) {
  StopCount(0);
  HidePauseDialogs();
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  int r = STOP;
  if (!WaitOn && WaitForLastSounds(0) == QUIT) r = QUIT;
  if (EventState == ABORT) {
    ScriptExecOn = 0;
  } else if (ScriptExecOn) {
    // The question is the user's own, not answered by the script's default.
    const int depth = ScriptExecOn;
    ScriptExecOn = 0;
    // With ScriptExecOn at 2, YES puts 2 back; another answer leaves 0.
    if (Answer("Continue executing script", 'Y') == YES) ScriptExecOn = depth;
  }
  AfterPause();
  return r;
}
