#pragma once
// The standard MIDI file written from performances, as the tasks see it.

#include <cstdint>

extern int MIDIfileOn;       // the performance goes to a MIDI file instead of the output
extern int MIDIfileOpened;   // a MIDI file is open

// After each production, performance, or item or line played from a text: an open
// MIDI file is closed (one performance per file) or given a new track. 1.
int ResetMIDIfile();

// Appends one byte dated time_ms to the open MIDI file's track. 1, or ABORT when the
// write failed; 1 with nothing done when no file is open.
int WriteMIDIbyte(int32_t time_ms, int byte);

void InitMidiFileWriterGlobals();
