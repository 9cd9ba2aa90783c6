#pragma once
// The project reset: before a new project is made or another is loaded, every
// document window is cleared (each offering first to save its changes), the
// attached files are forgotten, the per-channel performance values and the K
// parameters' bindings return to their start values, and every data space that the
// compilers and the performance built is released by its owner, in a fixed order.
// A new project also gets the default texts, run switches and start-up settings.

#include "core/return_code.h"

// Resets the project; flag 1: a new project with the default contents and the
// start-up settings, 0: cleared only. OK when reset; the save question's result
// (ABORT when cancelled) when a window was not cleared, the windows after it left as
// they are; 0 or ABORT when a release or the settings reload failed. Every release
// leaves its table empty whether it succeeds or not, so a reset that failed can be
// tried again.
ReturnCode ResetProject(int flag);
