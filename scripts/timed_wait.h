#pragma once
// The timed wait of a script and the script's item counter, on the program's clock
// (platform/clock.h: monotonic, or virtual in batch runs and tests), in ticks as
// WhenItStarted (scripts/execution.h): the wait instruction arms a date after which
// the running performance is ended; the counter counts from when a production or the
// wait started. A performance that pauses adds the time paused to LapWait and to the
// end of the wait, so that the script's wait does not end early.

#include <cstdint>

#include "core/return_code.h"

extern int CountOn;             // the script's counter runs
extern uint32_t WaitStartDate;  // the clock (ticks) when the counter started
extern uint32_t WaitEndDate;    // the end of the running wait, 0 none
extern uint32_t LapWait;        // pauses since the counter started

// While a script runs and the counter does not run yet: starts the counter, and the
// wait ends ms milliseconds later. With the counter running nothing changes. OK.
ReturnCode InitWait(int32_t ms);

// ABORT when a script runs, the counter runs and the armed wait is over (the
// performance that polls it ends); else OK. Polled by the MIDI listener.
ReturnCode CheckEndOfWait();

// Holds the program (HangOn) in event-loop turns until one gives RESUME or QUIT:
// QUIT, or OK.
ReturnCode SyncWait();

void InitTimedWaitGlobals();
