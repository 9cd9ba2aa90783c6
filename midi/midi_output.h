#pragma once
// MIDI output services that the tasks call around a performance.

// On the 16 channels, sends reset values for what the performance changed
// (everything with all), 10 ms apart when spaced, now or at the current date.
// 1, or ABORT when a send fails.
int ResetMIDIControllers(int now, int all, int spaced);
