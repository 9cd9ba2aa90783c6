#pragma once
// The dialog controller: every click and key that lands in a dialog goes first to
// DoDialog, which finds the item hit and runs the action of that item in its dialog.
// This version has the actions of the control panel, of the Metronom, Buffer, Graphic
// settings, Time accuracy, Random and Keyboard dialogs, of the floating note-name,
// strike mode, file save preferences, tuning and default performance values dialogs,
// and of the floating Resume/Stop dialogs, the import of a MIDI file into a prototype
// (app/prototype_pages.h), and marks a dialog typed into; a click elsewhere is not used.

#include "platform/events.h"

inline constexpr int kDialogUsed = 5;        // the event was used
inline constexpr int kDialogNotUsed = 1;     // the event loop goes on with it as a window event
inline constexpr int kNotDialogEvent = -6;   // a window that is not a dialog: the loop goes on with it

// A dialog event: kDialogUsed, kDialogNotUsed, kNotDialogEvent, or the ReturnCode of
// the action (ABORT, QUIT, RESUME, STOP, UNDO, 0 for a refused value), which is
// passed up. A click in a text field is used; a click on a static text is not; a key
// typed into a field of a numbered dialog marks it typed-into (Dirty) and is used.
int DoDialog(const plat::Event& e);
