#pragma once
// The Time base and Tick settings dialogs.

// Shows the metronome as Qclock beats in Pclock seconds, reduced, in fields 1 and 2
// of the Time base dialog; without a clock "[no clock]" and "1" (Qclock becomes 1). 1.
int SetTimeBase();

// With i = 0 shows the three tick cycles in the Time base dialog; with i = 1 to 3
// the first ncells cells of that cycle. 1.
int SetTickParameters(int i, int ncells);
