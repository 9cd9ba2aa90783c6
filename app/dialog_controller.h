#pragma once
// The dialog controller: every click and key that lands in a dialog goes first to
// DoDialog, which finds the item hit and runs its action. This version has the
// actions of the floating Resume/Stop dialogs and of the control panel's
// production, template, analysis and weight buttons, and marks a dialog typed into.

#include "platform/events.h"

inline constexpr int kDialogUsed = 5;      // the event was used
inline constexpr int kDialogNotUsed = 1;   // the event loop goes on with it as a window event
inline constexpr int kDialogNotOurs = -6;  // not an event of this controller

// Handles a dialog event: kDialogUsed, kDialogNotUsed, kDialogNotOurs, or the
// ReturnCode of the item's action (RESUME, STOP, UNDO ... 0 for a refused value),
// which is passed up.
int DoDialog(const plat::Event& e);
