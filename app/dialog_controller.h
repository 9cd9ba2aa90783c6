#pragma once
// The dialog controller: every click that lands in a dialog goes to DoDialog, which
// finds the item hit and runs the action of that item in its dialog. This version
// has the actions of the floating Resume/Stop dialogs and of the control panel's
// production, template, analysis and weight buttons; a click elsewhere is not used.

#include "platform/events.h"

inline constexpr int kDialogUsed = 5;      // the event was used
inline constexpr int kDialogNotUsed = 1;   // the event loop goes on with it as a window event

// A dialog event: kDialogUsed, kDialogNotUsed, or the ReturnCode of the action
// (ABORT, QUIT, RESUME, STOP, UNDO, 0 for a refused value), which is passed up.
int DoDialog(const plat::Event& e);
