#pragma once
// The timed wait of a script, in ticks as WhenItStarted (scripts/execution.h): the
// date at which it ends, and the time spent paused since the script's counter
// started. A performance that pauses or waits for its tags adds that time to both,
// so that the script's wait does not end early.

#include <cstdint>

extern uint32_t WaitEndDate;   // the end of the running wait, 0 none
extern uint32_t LapWait;       // pauses since the counter started

void InitTimedWaitGlobals();
