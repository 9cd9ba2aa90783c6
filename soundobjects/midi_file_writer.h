#pragma once
// The standard MIDI file written from performances. At most one file is open. The
// writer builds no events from the item: every message the output services send
// while a performance goes to the file reaches it byte by byte through
// WriteMIDIbyte, dated in ms; the writer adds the orchestra's program changes and
// the fade-out. The bytes of the file (header, meta events, delta times, track
// lengths and count) are made by the encoder (soundobjects/midi_file_encoder.h),
// which knows no file; the writer holds the save dialog, the file it hands the
// bytes to, and the name.
//
// Words used here: a track is one "MTrk" chunk; the open track is the one messages
// go to. Types (MIDIfileType): 0 one track of meta events and messages; 1 a track of
// meta events, then one of messages; 2 a track of meta events, then one track per
// item played. One tick is one millisecond whatever the metronome, so delta times
// are differences of the performance dates. The performance tells where each item
// begins and ends, so that its leading and trailing rests are kept: the first
// message of a track comes after the rest that begins the item, and the track (or
// the next item in it) goes on until the item's end.
//
// What reaches the file: channel messages, each with its status byte (data bytes
// after a complete message repeat its status, as a device reads them); system
// exclusive as F0, its length, its bytes and F7; no other system byte. The file is
// written beside the chosen one and takes its name only when it is closed whole: a
// failed write leaves nothing under the user's name.

#include <cstdint>

#include "core/file_dialogs.h"
#include "core/return_code.h"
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
// Reads MIDIfileType, Pclock, Qclock; sets MIDIfileOpened, MIDIfileName, MIDIRefNum,
// MIDIfileSpec, MIDIfileReply, CurrentVolume (and what CloseMIDIFile and
// WriteMIDIorchestra set).
ReturnCode MakeMIDIFile(const char* name);
// Fades out, closes the open track and the file, and gives it its name. 1, also when
// no file is open or the file failed (reported, nothing left under its name).
// Reads what FadeOut reads; sets MIDIfileOpened, MIDIfileName, NewOrchestra,
// MIDIRefNum, MIDIfileReply, CurrentVolume.
ReturnCode CloseMIDIFile();
// Before a performance into the file: the orchestra, and a file to write into, made
// or changed as FileSaveMode says. 1 to perform; 0 or ABORT to stop.
// Reads MIDIfileOpened, FileSaveMode, MIDIfileName; sets what MakeMIDIFile and
// CloseMIDIFile set.
ReturnCode PrepareMIDIFile();
// Takes the name typed in field 9 of the File save preferences dialog: 1 the name is
// the open file's or empty; 5 a file was made under it; 0 refused (too long); ABORT
// when making the file failed.
// Reads FileSavePreferencesPtr; sets MIDIfileName (and what MakeMIDIFile sets).
ReturnCode GetMIDIfileName();
// After each production, selection play or handle play: with FileSaveMode 2 the file
// is closed; a type-2 file starts its next track. 1.
// Reads FileSaveMode, MIDIfileType, SoundOn; sets Nbytes.
ReturnCode ResetMIDIfile();
// Ends the open track of a type-2 file and begins the next. 1, or ABORT when writing
// failed (the file is then closed and reported).
// Reads MIDIfileType, Pclock, Qclock; sets CurrentVolume.
ReturnCode NewTrack();
// Once per file, while a performance goes to it: the program change of each channel
// of the orchestra, into the file only. 1, or ABORT when writing failed.
// Reads MIDIfileOn, CurrentMIDIprogram; sets NewOrchestra.
ReturnCode WriteMIDIorchestra();
// Lowers every known channel volume to 0 over MIDIfadeOut seconds, from the end of
// the item performed last (else from the last message), into the file only. 1, or
// ABORT when writing failed.
// Reads MIDIfadeOut, SamplingRate, VolumeControl; sets CurrentVolume.
ReturnCode FadeOut();
// The byte sink of the output services: one byte of a message sent at date (ms),
// status byte first. 1 (also when nothing is written: no file open, or a
// performance that does not go to the file); ABORT when writing failed.
// Reads MIDIfileOpened, MIDIfileOn, SoundOn, Beta.
ReturnCode WriteMIDIbyte(int32_t date, int byte);
// The performance into the file places an item whose date 0 is origin (ms): its
// messages are dated from there, after the end of the item before it in the track.
// Reads MIDIfileOpened, MIDIfileOn.
void StartMIDIfileItem(int32_t origin);
// The item performed into the file ends at date end (ms), its rests included: the
// fade-out, the next item and the end of the track come after it.
// Reads MIDIfileOpened, MIDIfileOn.
void EndMIDIfileItem(int32_t end);

void InitMidiFileWriterGlobals();

// ---------------------------------------------------------------------------
// The writer's state while a file is open; the bytes' own state (tracks, lengths,
// the message being gathered, dates) is the encoder's (soundobjects/midi_file_encoder.h).

extern int16_t MIDIRefNum;                   // the open file's reference, -1 none
extern plat::FSSpec MIDIfileSpec;            // the chosen file
extern FileDialogReply MIDIfileReply;        // the save dialog's reply, held while the file is open
