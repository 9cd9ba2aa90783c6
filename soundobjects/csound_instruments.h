#pragma once
// The Csound instrument table, as far as the performance controls reach it.

// The instrument number that the argument of `_ins()` names: a number that some
// instrument carries, or the name of an instrument. An instrument that is not in
// the table is reported in the Trace window and gives ABORT.
int FindCsoundInstrument(const char* text);
