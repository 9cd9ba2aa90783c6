#pragma once
// The dialog controller: every click and key that lands in a dialog goes first to
// DoDialog, which finds the item hit and runs its action.

#include "platform/events.h"

// Handles a dialog event. 5: the event was used; 1: not used, the event loop goes on
// with it as a window event; -6: not an event of this controller; any other value is
// the ReturnCode of the item's action (RESUME, STOP, UNDO ... 0 for a refused value).
int DoDialog(const plat::Event& e);
