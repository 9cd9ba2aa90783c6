#pragma once
// Window activation, content clicks and closing. Bringing a window to the front is
// where the values typed into a dialog are committed: leaving a dialog reads it
// back (GetDialogValues), and entering or leaving one shows its globals afresh.
// The lower layers reach QMActivateWindow, GetDialogValues and ShowWindowBehind
// through core's hook table (core/app_hooks.h), whose functions of the same names
// forward here.

#include "core/app_hooks.h"
#include "core/return_code.h"
#include "core/window_table.h"  // Nw, the front window
#include "platform/events.h"
#include "platform/geometry.h"

namespace plat {
struct WindowRecord;
}

namespace app {

// Makes window w (0 to 38) the front and current window: Nw = w. Modes: -10 the full
// activation (line breaks recalculated, the glossary updated when it is left), -5 the
// plain activation after a click (nothing when w is in front already), -6 the
// prototype window without its compile check. OK, or the refusal of the dialog being
// left, which stays in front.
ReturnCode QMActivateWindow(int mode, int w);

// Reads dialog w back into its globals before another window or a command takes
// over. OK, or the refusal (0 or ABORT) of a field that holds a wrong value: its
// reader alerted the user and the dialog keeps the focus.
ReturnCode GetDialogValues(int w);

// Shows window w just behind the front window, without taking the focus.
void ShowWindowBehind(int w);

}  // namespace app

// A click in a window's content: in a text it goes to the text, on a panel button it
// toggles its switch, on a scroll bar of a graphic or a dialog it scrolls. *inside is
// 1 when the click landed in a text, a graphic or a dialog (not on a control). OK, or
// the refusal of a window activation.
ReturnCode DoContent(plat::WindowRecord* win, const plat::Event& e, int* inside);

// Closes window w: the Trace, Help and graphic windows are emptied, the documents
// offered for saving first (a cancel keeps the window open, OK). OK; NO when the
// prototype pages refuse; the failure of emptying a window.
ReturnCode GoAway(int w);

plat::Rect Set_Window_Drag_Boundaries();   // the desktop, within which windows are dragged

void InitWindowActivation();   // Nw -1: no window activated yet
