#pragma once
// The standard MIDI file written from performances, as the tasks see it.

#include <cstdint>

#include "core/window_table.h"

extern int MIDIfileOn;       // the performance goes to a MIDI file instead of the output
extern int MIDIfileOpened;   // a MIDI file is open
extern char MIDIfileName[kFileNameSize];   // the open file's name; "" none

// Closes the open file under its name. 1, also when no file is open.
int CloseMIDIFile();
// Before a performance into the file: a file to write into. 1 to perform; 0 or ABORT
// to stop.
int PrepareMIDIFile();
// Takes the name typed in field 9 of the File save preferences dialog: 1 the name is
// the open file's or empty; 5 a file was made under it; 0 refused; ABORT when making
// the file failed.
int GetMIDIfileName();

// After each production, performance, or item or line played from a text: an open
// MIDI file is closed (one performance per file) or given a new track. 1.
int ResetMIDIfile();

// Appends one byte dated time_ms to the open MIDI file's track. 1, or ABORT when the
// write failed; 1 with nothing done when no file is open.
int WriteMIDIbyte(int32_t time_ms, int byte);

void InitMidiFileWriterGlobals();
