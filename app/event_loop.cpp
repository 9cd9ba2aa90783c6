#include "app/event_loop.h"

#include "core/floating_dialogs.h"
#include "app/dialog_controller.h"
#include "core/run_state.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/typing.h"
#include "platform/dialogs.h"
#include "platform/events.h"

namespace app {

int DoSystem() {
  // The metronome ticks and the port restore join here when the time base exists.
  return OK;
}

int MyButton(int mode) {
  if (LoadOn) return 0;
  // The terminal's interrupt key reaches the task as the Stop command does.
  if (plat::TakeInterrupt()) return STOP;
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

int MainEvent() {
  EventState = NO;
  plat::Event e;
  // Headless, nobody is there to end a pause: an empty queue takes its default,
  // which is to resume. Front ends that wait for the user queue their events first.
  if (!plat::GetNextEvent(plat::everyEvent, &e)) return RESUME;
  switch (e.what) {
    case plat::mouseDown: {
      if (!plat::IsDialogEvent(e)) return OK;
      const int r = DoDialog(e);
      return r == kDialogUsed || r == kDialogNotUsed || r == AGAIN ? OK : r;
    }
    case plat::keyDown:
    case plat::autoKey:
      // Command keys join with the menus; typed text goes into the current window.
      if (e.modifiers & plat::cmdKey) return OK;
      TypeChar(static_cast<char>(e.message & 0xFF), (e.modifiers & plat::shiftKey) ? 1 : 0);
      return OK;
    default:
      return OK;
  }
}

}  // namespace app
