#pragma once
// The Csound instrument table: its size, the instrument shown, the default
// instrument of each MIDI channel, and its state flags.

#include <cstdint>

#include "core/engine_state.h"   // CompiledRegressions

inline constexpr int kNoInstrument = -1;   // a channel without default instrument

extern int Jinstr;                     // instrument slots (1 after start-up)
extern int iCsoundInstrument;          // the slot shown in the Csound instruments window
extern int LoadedCsoundInstruments;    // an instruments document is loaded
extern int WhichCsoundInstrument[17];  // channels 1 to 16: the default instrument, -1 none

// A channel's default instrument as documents store it: none is -1, or 255 in the
// older one-byte form; both read as kNoInstrument, as does any other negative value.
int ChannelInstrumentFromStored(long stored);
extern int ConvertMIDItoCsound;        // a prototype's MIDI code is being converted into its Csound score

// Resizes the table to n slots (new slots reset); 1, ABORT when memory fails.
int ResizeCsoundInstrumentsSpace(int n);
// Resets slot j to the default instrument; 1, 0 for a slot outside the table.
int ResetCsoundInstrument(int j, int clearnumber, int freshslot);
// Shows slot j in the Csound instruments window (and prints it into window w above 0); 1, 0 outside.
int SetCsoundInstrument(int j, int w);
// Reads an open Csound instruments document and closes it; 1 read, 0 otherwise.
int LoadCsoundInstruments(int16_t refnum, int flag);
// The Csound instruments window cleared: the table back to one default slot, no
// default instrument on any channel, every prototype's Csound score uncompiled.
void ClearCsoundInstruments();

void InitCsoundInstrumentGlobals();

// The Csound instrument table, as far as the performance controls reach it.

// The instrument number that the argument of `_ins()` names: a number that some
// instrument carries, or the name of an instrument. An instrument that is not in
// the table is reported in the Trace window and gives ABORT.
int FindCsoundInstrument(const char* text);
