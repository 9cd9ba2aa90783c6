#pragma once
// The event loop: one turn of it (MainEvent), the dispatch of an event (DoEvent)
// and of a command key (DoKeyCommand), the cooperative turn that long tasks take
// after each step (DoSystem), their interrupt poll (MyButton), and the high-level
// events a performance takes between its events (GetHighLevelEvent). The lower
// layers reach DoSystem, MyButton, MainEvent and GetHighLevelEvent through core's
// hook table (core/app_hooks.h), whose functions of the same names forward here.
//
// A turn returns the ReturnCode of what it dispatched: OK, or a stop code passed up
// by a command (QUIT, RESUME, STOP, ABORT, UNDO) or by a remote event (EventState).
// Every function here may be re-entered: a paused task runs its own loop of
// MainEvent turns inside the command that started it.

#include <cstdint>

#include "core/app_hooks.h"
#include "core/return_code.h"
#include "platform/events.h"

namespace plat {
struct WindowRecord;
}

namespace app {

// One turn of the loop: the code of the dispatched event, of the MIDI listener when
// it was not OK, or of DoSystem when no event came. A turn that a command or a task
// takes waits for the user (a pause, a rule to click, a synchronisation wait);
// headless, nobody can end that wait, so with nothing queued it ends as the Resume
// button ends it, with RESUME.
int MainEvent();

// A turn of the main loop itself: with nothing queued it waits for an event (the
// caret's blink time, or 1 tick while a derivation or a compilation runs), then takes
// the cooperative turn. RunEventLoop (app/startup.h) turns it.
int MainLoopTurn();

// The interrupt poll of long tasks. Modes 2 and above look only while the mouse
// button is down; nothing is polled while a document is read. 0 to go on, 1 for a
// click in the content of the front window (a pause was asked: PauseOn is set), or
// a stop code (STOP for the interrupt request of a terminal, plat::PostInterrupt).
ReturnCode MyButton(int mode);

// The cooperative turn after each step of a long task: OK, or the stop code of a
// metronome tick.
ReturnCode DoSystem();

// Takes one pending high-level event, and no other kind, without waiting: OK when
// none is pending; else EventState when the event left one, else OK.
ReturnCode GetHighLevelEvent();

}  // namespace app

int DoEvent(const plat::Event& e);       // one event, as MainEvent dispatches it
int DoKeyCommand(const plat::Event& e);  // a key-down with the command key
ReturnCode DoHelpKey();                         // the help key: shows the entry "Help", or enters help mode
// 1 when mine is a window and win is that window.
int Ours(const plat::WindowRecord* win, const plat::WindowRecord* mine);

inline constexpr uint32_t kCaretBlinkTicks = 30;   // the event wait of an idle loop
