#pragma once
// The dialog controller: every click and key that lands in a dialog goes first to
// DoDialog. It handles the keys a dialog treats itself (Tab moves to the next field,
// Return and Enter commit a settings dialog or count as a click on its item 1), lets
// the dialog model find the item hit, shows the help entry of a button or caption in
// help mode, and runs the action of the item in the dialog it belongs to
// (app/dialog_actions.h), in a fixed order of dialogs.

#include "platform/events.h"

inline constexpr int kDialogUsed = 5;        // the event was used
inline constexpr int kDialogNotUsed = 1;     // the event loop goes on with it as a window event
inline constexpr int kNotDialogEvent = -6;   // a window that is not a dialog, or a key for its text

// A dialog event: kDialogUsed, kDialogNotUsed, kNotDialogEvent, or the ReturnCode of
// the action (ABORT, QUIT, RESUME, STOP, UNDO, 0 for a refused value), which is
// passed up. A key typed into a field of a numbered dialog marks it typed-into
// (Dirty), one typed into the tuning, default performance values, strike mode or
// file save preferences dialog marks the settings changed. A click in a text field is
// used; a click on a caption is not, unless help mode shows its entry. Sets Help
// (left after a help entry), Option (the option key held for the action).
int DoDialog(const plat::Event& e);

// Where the click DoDialog is handling landed, in the dialog's local coordinates:
// the items that the program draws itself (the prototype's drawing) act on the point
// clicked. A key leaves it as the last click left it.
extern plat::Point DialogClickWhere;
