#include "app/task_commands.h"

#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/cursors.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"

int mStop(int /*w*/) {
  StopCount(0);
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  // Nothing is performed yet, so there are no last sounds to wait for.
  const int r = STOP;
  if (EventState == ABORT) {
    ScriptExecOn = 0;
  } else if (ScriptExecOn) {
    // The question is asked for real, not answered by the script's default.
    const int depth = ScriptExecOn;
    ScriptExecOn = 0;
    if (Answer("Continue executing script", 'Y') == YES) ScriptExecOn = depth;
  }
  GetDialogValues(Nw);
  // The tempo and time-accuracy dialogs show their values afresh once they draw them.
  plat::SetCursorById(plat::watchCursor);
  PauseOn = 0;
  return r;
}
