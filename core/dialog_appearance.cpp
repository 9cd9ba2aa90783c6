#include "core/dialog_appearance.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/windows.h"

int QMSetDialogAppearance(plat::WindowRecord* dialog, int theme) {
  if (!plat::IsLiveWindow(dialog)) return OK;
  if (RunningOnOSX) dialog->textSize = 11;
  if (theme) dialog->themeBackground = true;
  return OK;
}

int QMUpdateDialog(plat::WindowRecord* dialog) {
  // Headless, the items are drawn when a front end shows the model; nothing is kept here.
  return plat::IsLiveWindow(dialog) ? OK : 0;
}
