#include "core/dialog_appearance.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/windows.h"

namespace {
constexpr int16_t kControlTextSize = 11;
}

ReturnCode QMSetDialogAppearance(plat::WindowRecord* dialog, int theme) {
  if (!plat::IsLiveWindow(dialog)) return OK;
  if (RunningOnOSX) {
    // The port's text and every control item's font take the growing host's size.
    plat::SetWindowTextStyle(dialog, dialog->textFont, kControlTextSize);
    for (int i = 1; i <= plat::CountDITL(dialog); ++i)
      if (const plat::DialogItem* it = plat::DialogItemAt(dialog, i); it != nullptr && it->control != nullptr)
        plat::SetControlFontSize(it->control, kControlTextSize);
  }
  if (theme) plat::SetThemeBackground(dialog, YES);
  return OK;
}

ReturnCode QMUpdateDialog(plat::WindowRecord* dialog) {
  // Headless, the items are drawn when a front end shows the model; nothing is kept here.
  return plat::IsLiveWindow(dialog) ? OK : 0;
}
