#pragma once
// The standard MIDI file written from performances. At most one file is open. The
// writer builds no events from the item: every message the output services send
// while a performance goes to the file reaches it byte by byte through
// WriteMIDIbyte, dated in ms; the writer adds the header, the meta events of each
// track, delta times, the orchestra's program changes and the fade-out, and fills
// in the chunk lengths and the track count when a track or the file is closed.
//
// Words used here: a track is one "MTrk" chunk; the open track is the one messages
// go to. Types (MIDIfileType): 0 one track of meta events and messages; 1 a track of
// meta events, then one of messages; 2 a track of meta events, then one track per
// item played. One tick is one millisecond whatever the metronome, so delta times
// are differences of the performance dates.
//
// What reaches the file: channel messages, each with its status byte (data bytes
// after a complete message repeat its status, as a device reads them); system
// exclusive as F0, its length, its bytes and F7; no other system byte. The file is
// written beside the chosen one and takes its name only when it is closed whole: a
// failed write leaves nothing under the user's name.

#include <cstdint>

#include "core/file_dialogs.h"
#include "midi/midi_programs.h"
#include "platform/files.h"

extern int MIDIfileOpened;   // 1 while a file is open
extern int MIDIfileOn;       // the performance running goes to the MIDI file (set by the performance)
extern int CurrentVolume[kMIDIchannels + 1];   // channels 1..16: the volume last sent while a file is
                                               // written, -1 none seen (kept by the output services)
extern char MIDIfileName[kFileNameSize];       // the open file's name, at most 31 characters; "" none

// Opens a new file through the save dialog, proposing name (null or empty: the
// project's name with ".mid", else "untitled.mid"); a name that is not a plain leaf
// name is refused. Writes the header and the first track, then the orchestra. OK;
// ABORT when cancelled, refused or failed (no file open then).
int MakeMIDIFile(const char* name);
// Fades out, closes the open track and the file, and gives it its name. 1, also when
// no file is open or the file failed (reported, nothing left under its name).
int CloseMIDIFile();
// Before a performance into the file: the orchestra, and a file to write into, made
// or changed as FileSaveMode says. 1 to perform; 0 or ABORT to stop.
int PrepareMIDIFile();
// Takes the name typed in field 9 of the File save preferences dialog: 1 the name is
// the open file's or empty; 5 a file was made under it; 0 refused (too long); ABORT
// when making the file failed.
int GetMIDIfileName();
// After each production, selection play or handle play: with FileSaveMode 2 the file
// is closed; a type-2 file starts its next track. 1.
int ResetMIDIfile();
// Ends the open track of a type-2 file and begins the next. 1, or ABORT when writing
// failed (the file is then closed and reported).
int NewTrack();
// Once per file, while a performance goes to it: the program change of each channel
// of the orchestra, into the file only. 1, or ABORT when writing failed.
int WriteMIDIorchestra();
// Lowers every known channel volume to 0 over MIDIfadeOut seconds after the last
// message, into the file only. 1, or ABORT when writing failed.
int FadeOut();
// The byte sink of the output services: one byte of a message sent at date (ms),
// status byte first. 1 (also when nothing is written: no file open, or a
// performance that does not go to the file); ABORT when writing failed.
int WriteMIDIbyte(int32_t date, int byte);

void InitMidiFileWriterGlobals();

// ---------------------------------------------------------------------------
// The writer's state while a file is open.

extern int16_t MIDIRefNum;                   // the open file's reference, -1 none
extern plat::FSSpec MIDIfileSpec;            // the chosen file
extern FileDialogReply MIDIfileReply;        // the save dialog's reply, held while the file is open
extern int32_t MIDIfileTrackNumber;          // tracks written so far, the open one included
extern int MIDIfileTrackEmpty;               // 1 while no event reached the open track
extern int32_t MIDItracklength;              // bytes of the open track after its length field
extern int32_t MidiLen_pos;                  // file position of the open track's length field
extern uint32_t Midi_msg;                    // the channel message being gathered: status in bits
                                             // 0-7, data bytes in 8-15 and 16-23
extern int32_t MIDIbytestate;                // bytes held in Midi_msg (0 none)
extern int32_t OldMIDIfileTime;              // date (ms) of the last event of the open track, -1 none
