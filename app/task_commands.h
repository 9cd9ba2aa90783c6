#pragma once
// The commands that suspend or end a running task: Pause and Stop. (Resume is with
// the Action menu's handlers, app/action_commands.h.)

#include "core/return_code.h"

// Pauses the running task: the event loop runs nested here, on the paused task's
// stack, until Resume (OK, the task goes on), Stop (STOP; EventState ABORT), ABORT,
// QUIT or, in step-by-step production, Undo. A grammar recompiled meanwhile aborts
// the task whatever ended the pause. OK at once when nothing runs or a pause is on.
ReturnCode mPause(int w);

// Ends the pause or the running task: STOP, or QUIT when waiting for the last sounds
// was quit. A running script goes on only when the user says so (after an ABORT
// request it just ends).
ReturnCode mStop(int w);
