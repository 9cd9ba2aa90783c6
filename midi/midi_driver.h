#pragma once
// The MIDI driver as the tasks see it: its clock, which the derivation and the
// performance date things by, whether it runs, and the reset of its output before
// and after a production or a play command.

#include <cstdint>

extern int32_t Time_res;   // milliseconds per driver-clock unit

// The driver clock now, in Time_res ms units since the clock's zero. Never fails.
uint32_t GetDriverTime();

// Non-zero when MIDI output or input through the driver is active.
char IsMidiDriverOn();

// 1 at once when MIDI output is off, 0 when the driver is off; otherwise (wait
// non-zero: after the last ticks and the queued output) the driver is flushed:
// 1, ABORT, QUIT or the code that interrupted the wait.
int ResetMIDI(int wait);

void InitMidiDriverGlobals();
