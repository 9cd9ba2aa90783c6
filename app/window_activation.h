#pragma once
// Window activation. The lower layers reach these through core's hook table
// (core/app_hooks.h), whose functions of the same names forward here.

#include "core/app_hooks.h"
#include "core/window_table.h"   // Nw, the front window

namespace app {

// Makes window w the front and current window. Modes: -10 full activation,
// -6 without the prototype check, -5 the plain activation of the print family.
int QMActivateWindow(int mode, int w);

// Reads the dialog w back into its globals before another window or a command
// takes over. OK, or the refusal of a field that holds a wrong value (the dialog
// keeps the focus).
int GetDialogValues(int w);

// Shows window w just behind the front window, without taking the focus.
void ShowWindowBehind(int w);

}  // namespace app

void InitWindowActivation();   // Nw -1: no window activated yet
