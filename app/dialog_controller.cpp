#include "app/dialog_controller.h"

#include "app/action_commands.h"
#include "app/task_commands.h"
#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/rule_weights.h"
#include "grammar/weights_document.h"
#include "platform/dialogs.h"
#include "platform/windows.h"

namespace {

constexpr int kResumeItem = 1, kStopItem = 2, kUndoItem = 3;

// The floating dialogs of a pause: their buttons end it.
int PauseButton(plat::DialogPtr dialog, int item) {
  switch (item) {
    case kResumeItem:
      return mResume(0);
    case kStopItem:
      return mStop(0);
    case kUndoItem:
      if (dialog != ResumeUndoStopPtr) return kDialogUsed;
      // The undo of a derivation step is the paused derivation's own: the dialog goes.
      ShowFloatingDialog(FloatingDialog::ResumeStop, false);
      ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
      ResumeStopOn = 0;
      PauseOn = 0;
      return UNDO;
    default:
      return kDialogUsed;
  }
}

// The control panel's buttons; the result of the command is not passed up.
int ControlPannel(int item) {
  switch (item) {
    case 1: mProduce(Nw); break;
    case 10: mTemplates(Nw); break;
    case 11: mAnalyze(Nw); break;
    case 12: LoadWeights(); break;
    case 13: LearnWeights(); break;
    case 14: SaveWeights(); break;
    case 15: SetWeights(); break;
    default: return kDialogNotUsed;
  }
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  return kDialogUsed;
}

}  // namespace

int DoDialog(const plat::Event& e) {
  plat::DialogPtr dialog = nullptr;
  int item = 0;
  if (!plat::DialogSelect(e, &dialog, &item) || dialog == nullptr) return kDialogNotUsed;
  if (dialog == ResumeStopPtr || dialog == ResumeUndoStopPtr) return PauseButton(dialog, item);
  const int w = WindowIndexOf(dialog);
  if (!IsWindowIndex(w)) return kDialogNotUsed;
  // A key typed into a field marks the dialog typed-into: its reader has something to read.
  if ((e.what == plat::keyDown || e.what == plat::autoKey) && HasFields[w]) {
    Dirty[w] = 1;
    return kDialogUsed;
  }
  if (w == wControlPannel && item > 0) {
    GetDialogValues(wControlPannel);
    return ControlPannel(item);
  }
  // The actions of the other dialogs' items join with the settings dialogs.
  return item > 0 ? kDialogNotUsed : kDialogNotOurs;
}
