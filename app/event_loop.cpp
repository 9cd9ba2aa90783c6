#include "app/event_loop.h"

#include "app/floating_dialogs.h"
#include "app/run_state.h"
#include "core/return_code.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/windows.h"

int DoSystem() {
  // The metronome ticks and the port restore join here when the time base exists.
  return OK;
}

int MyButton(int mode) {
  if (LoadOn) return 0;
  if (mode >= 2 && !plat::Button()) return 0;
  // The poll takes what is queued and does not sleep.
  plat::Event e;
  if (!plat::GetNextEvent(plat::everyEvent, &e)) return 0;
  bool handled = false;
  switch (e.what) {
    case plat::mouseDown:
      // Until windows have content regions, every click counts as one in the front window.
      PauseOn = 1;
      return 1;
    case plat::keyDown:
      handled = (e.modifiers & plat::cmdKey) != 0;
      break;
    case plat::updateEvt:
    case plat::highLevelEvent:
      handled = true;
      break;
    case plat::activateEvt:
      handled = mode != 1;
      break;
    default:
      break;
  }
  if (!handled) return 0;
  // Commands, updates and remote events are dispatched by the event loop when it
  // exists; a stop request they left stays pending.
  if (EventState == QUIT || EventState == ABORT) return EventState;
  EventState = NO;
  const int r = DoSystem();
  return r == OK ? 0 : r;
}

namespace {

// A button of the floating Resume/Stop or Resume/Undo/Stop dialog, as the Resume,
// Stop and Undo commands answer it: the dialogs are hidden and the pause ends.
int PauseButton(int item) {
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
  PauseOn = 0;
  switch (item) {
    case 1: return RESUME;
    case 2: return STOP;
    case 3: return UNDO;
    default: return OK;
  }
}

int ItemOfControl(plat::DialogPtr d, plat::ControlHandle c) {
  for (int item = 1; item <= plat::CountDITL(d); ++item) {
    const plat::DialogItem* di = plat::DialogItemAt(d, item);
    if (di != nullptr && di->control == c) return item;
  }
  return 0;
}

}  // namespace

int MainEvent() {
  EventState = NO;
  plat::Event e;
  if (plat::GetNextEvent(plat::everyEvent, &e)) {
    // The command handlers join here with the shell; until then only the buttons of
    // the pause dialogs are served.
    plat::DialogPtr d = nullptr;
    int item = 0;
    if (plat::IsDialogEvent(e) && plat::DialogSelect(e, &d, &item) && d != nullptr &&
        (d == ResumeStopPtr || d == ResumeUndoStopPtr))
      return PauseButton(item);
    return OK;
  }
  // Nothing queued: whoever drives the program chooses a button of the pause dialog.
  for (plat::DialogPtr d : {ResumeUndoStopPtr, ResumeStopPtr}) {
    if (!plat::IsLiveWindow(d) || !d->visible) continue;
    bool missed = false;
    plat::ControlHandle c = plat::NextControlClick(d, &missed);
    if (c != nullptr) return PauseButton(ItemOfControl(d, c));
    return OK;
  }
  // Nothing could end a wait: the paused task goes on.
  return RESUME;
}
