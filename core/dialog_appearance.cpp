#include "core/dialog_appearance.h"

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/windows.h"

namespace {
constexpr int16_t kControlTextSize = 11;
}

ReturnCode QMSetDialogAppearance(plat::WindowRecord* dialog, int theme) {
  if (!plat::IsLiveWindow(dialog)) return OK;
  if (RunningOnOSX) {
    // The port's text and every control item's font take the growing host's size.
    dialog->textSize = kControlTextSize;
    for (const plat::DialogItem& it : dialog->items)
      if (it.control != nullptr) it.control->fontSize = kControlTextSize;
  }
  if (theme) dialog->themeBackground = true;
  return OK;
}

ReturnCode QMUpdateDialog(plat::WindowRecord* dialog) {
  // Headless, the items are drawn when a front end shows the model; nothing is kept here.
  return plat::IsLiveWindow(dialog) ? OK : 0;
}
