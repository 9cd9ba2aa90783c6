#pragma once
// The MIDI driver's clock, which the derivation and the performance date things by.

#include <cstdint>

extern int32_t Time_res;   // milliseconds per driver-clock unit

// The driver clock now, in Time_res ms units since the clock's zero. Never fails.
uint32_t GetDriverTime();

void InitMidiDriverGlobals();
