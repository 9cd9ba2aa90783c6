#include "app/dialog_controller.h"

#include "app/action_commands.h"
#include "core/floating_dialogs.h"
#include "core/run_state.h"
#include "app/window_activation.h"
#include "core/return_code.h"
#include "grammar/weights_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/rule_weights.h"
#include "platform/dialogs.h"
#include "platform/windows.h"

namespace {

// A button of the floating Resume/Stop or Resume/Undo/Stop dialog, as the Resume,
// Stop and Undo commands answer it: the dialogs are hidden and the pause ends.
int PauseButton(plat::DialogPtr dialog, int item) {
  int r = OK;
  switch (item) {
    case 1: r = RESUME; break;
    case 2: r = STOP; break;
    case 3: r = dialog == ResumeUndoStopPtr ? UNDO : OK; break;
    default: return kDialogUsed;
  }
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
  PauseOn = 0;
  return r;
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
  if (w == wControlPannel) {
    GetDialogValues(wControlPannel);
    return ControlPannel(item);
  }
  return kDialogNotUsed;
}
