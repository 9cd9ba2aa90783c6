#pragma once
// The event loop's cooperative turn, which long tasks call after each step, and
// the interrupt poll they call between steps. The lower layers reach them through
// core's hook table (core/app_hooks.h), whose functions of the same names forward here.

#include "core/app_hooks.h"

namespace app {

int DoSystem();   // 1 to go on, or the stop code of a metronome tick that stopped

// The interrupt poll of long tasks. Mode 2 and above look only while the mouse
// button is down; nothing is polled while a document is read. 0 to go on, 1 for a
// click in the front window (a pause was asked: PauseOn is set), or a stop code
// (STOP for an interrupt request of the terminal, plat::PostInterrupt).
int MyButton(int mode);

// One turn of the event loop: the code of what it dispatched (OK, STOP, RESUME,
// UNDO, QUIT ...). A paused task calls it until one of the codes it waits for.
int MainEvent();

}  // namespace app
