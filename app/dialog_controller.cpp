#include "app/dialog_controller.h"

#include "app/action_commands.h"
#include "app/task_commands.h"
#include "core/floating_dialogs.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"

namespace {

constexpr int kUsed = 5, kNotUsed = 1, kNotOurs = -6;
constexpr int kResumeItem = 1, kStopItem = 2, kUndoItem = 3;

// The floating dialogs of a pause: their buttons end it.
int PauseButton(plat::DialogPtr dialog, int item) {
  switch (item) {
    case kResumeItem:
      return mResume(0);
    case kStopItem:
      return mStop(0);
    case kUndoItem:
      if (dialog != ResumeUndoStopPtr) return kUsed;
      // The undo of a derivation step is the paused derivation's own: the dialog goes.
      ShowFloatingDialog(FloatingDialog::ResumeStop, false);
      ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
      ResumeStopOn = 0;
      PauseOn = 0;
      return UNDO;
    default:
      return kUsed;
  }
}

}  // namespace

int DoDialog(const plat::Event& e) {
  plat::DialogPtr dialog = nullptr;
  int item = 0;
  if (!plat::DialogSelect(e, &dialog, &item) || dialog == nullptr) return kNotUsed;
  if (dialog == ResumeStopPtr || dialog == ResumeUndoStopPtr) return PauseButton(dialog, item);
  const int w = WindowIndexOf(dialog);
  if (!IsWindowIndex(w)) return kNotUsed;
  // A key typed into a field marks the dialog typed-into: its reader has something to read.
  if ((e.what == plat::keyDown || e.what == plat::autoKey) && HasFields[w]) {
    Dirty[w] = 1;
    return kUsed;
  }
  // The actions of the dialogs' items join with the settings dialogs.
  return item > 0 ? kNotUsed : kNotOurs;
}
