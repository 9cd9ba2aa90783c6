#pragma once
// The Tuning settings: the A4 frequency beside C4key, and the
// reading back of the Tuning dialog that every grammar and alphabet compilation
// starts with.

extern int C4key;       // key number of C4, 2..127; note names are read and printed with it (InitNoteNameGlobals)
extern double A4freq;   // Hz, 25..2000

// Takes C4key and A4freq from the Tuning dialog. A value out of range is alerted,
// the dialog is brought up, and 0 is returned; else OK.
int GetTuning();

void InitTuningGlobals();
