#pragma once
// The look of a dialog: its control font and themed background, and redrawing it.

#include "core/return_code.h"

namespace plat {
struct WindowRecord;
}

// On a growing host (RunningOnOSX) every control item gets the 11-point control
// font and so does the dialog; theme 1 gives it the themed background. OK.
ReturnCode QMSetDialogAppearance(plat::WindowRecord* dialog, int theme);
// Redraws the dialog's items; 0 when there is no dialog to draw, else OK.
ReturnCode QMUpdateDialog(plat::WindowRecord* dialog);
