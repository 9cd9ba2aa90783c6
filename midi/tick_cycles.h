#pragma once
// The metronome's tick cycles.

extern int ResetTickFlag;   // the tick cycles restart before their next tick

void InitTickCycles();
