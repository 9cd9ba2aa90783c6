#pragma once
// The metronome tick cycles, as far as the driver and the output services reach them.

#include <cstdint>

#include "core/engine_state.h"  // PlayTicks, ResetTickFlag
#include "core/return_code.h"

extern int HideTicks;            // ticks are not mixed into item performances
extern int TickCaptureStarted;   // a tick cycle is being captured into the stream

// Restarts the cycles (now: from the driver clock, else from date_ms, at cell pos). 1.
ReturnCode ResetTicks(int force, int now, int32_t date_ms, int pos);
// Waits until the queued ticks are played. 1.
ReturnCode WaitForLastTicks();

void InitTickGlobals();
