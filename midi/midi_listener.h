#pragma once
// The MIDI listener: what long tasks poll between their steps so that MIDI input
// (thru, keyboard entry, interaction keys) is handled while they run.

// Drains pending MIDI input. 1 normally, or a stop or event code (ENDREPEAT, ABORT,
// QUICK, AGAIN, RESUME, QUIT) that the task passes up.
int ListenMIDI(int x, int y, int z);
