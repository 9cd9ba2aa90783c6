#pragma once
// The performance engine's measure of the time that computing an item takes, so
// that an improvisation can leave the next item its share.

#include <cstdint>

extern uint32_t ComputeStart;     // driver time when the last computation began
extern int32_t MaxComputeTime;    // the longest computation of an improvisation so far, ms
extern int ItemOutPutOn;          // the item's events are being sent (the capture takes them)

// Waits until the real-time MIDI output has played what was sent (the driver clock
// reaches Tcurr). 1, or ABORT when a click interrupted the wait.
int WaitForEmptyBuffer();

// Waits until at most bound driver units of the performance remain. 1, or the code
// that ended the wait.
int WaitForLastSounds(int32_t bound);

void InitPerformanceGlobals();
