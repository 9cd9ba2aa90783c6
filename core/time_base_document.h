#pragma once
// The time base document: the metronome and the three tick cycles.

#include <cstdint>

// Reads an open time-base document and closes it; 1, or 0 after an error.
int LoadTimeBase(int16_t refnum);
