#pragma once
// The File menu's MIDI data commands: receiving the bytes a device sends into a
// decimal MIDI dump file (midi/midi_dump.h), sending such a file's bytes to the MIDI
// output, and typing a time pattern played on a MIDI keyboard into the grammar or
// the alphabet. Each takes the window it acts on and returns a ReturnCode.

#include "core/return_code.h"

// Receive MIDI data: after the user's Yes, the bytes that come until the user clicks
// are written into the text file chosen in the save dialog. OK (also when declined
// or the dialog was cancelled); NO when refused or nothing came; the creation's
// failure.
ReturnCode mReceiveMIDI(int w);

// Send MIDI data: the bytes of the dump chosen in the open dialog are read whole, then
// sent to the MIDI output about one a millisecond (system exclusive data from its
// first 0xF0 on), at most some 2000 ahead of the driver clock. OK; NO when the file
// is no dump or is too short for its count ("Couldn't read enough bytes from this
// file. Check its format": nothing is sent); ABORT when no MIDI driver runs or the
// dialog was cancelled.
ReturnCode mSendMIDI(int w);

// Load time pattern: with MIDI output on, a pattern played on the keyboard is typed
// into the grammar or the alphabet, whichever was edited last, after the user's Yes. OK.
ReturnCode mLoadTimePattern(int w);
