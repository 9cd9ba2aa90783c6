#pragma once
// The metronome tick cycles of the time base.

// Waits until the ticks already queued are played (nothing when ticks are off; a
// click cancels; a message when more than 2 s remain). 1.
int WaitForLastTicks();
