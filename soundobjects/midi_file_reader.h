#pragma once
// Reading a standard MIDI file from its bytes in memory, apart from the dialogs, the
// file and the prototype it goes into (soundobjects/midi_file_import.h). The reader
// reads and sets no global: what it knows of the file is in the survey it fills.
//
// Words used here. The file: a header chunk ("MThd", 6, the format, the track count,
// the division in ticks per quarter note), then track chunks ("MTrk", the length L,
// the events). An event: its delta time (a variable-length number of at most four
// bytes), then a meta event (FF, type, length, data), system exclusive data (F0 or
// F7, length, data), or a message: a status byte and its data bytes, or data bytes
// alone under running status, which repeats the last status of a message. A tick
// is the file's unit of time; a track's ticks count from its start.
//
// Reading is two passes over the same bytes. The survey checks every rule, counts
// what each track will hold, finds the first tempo and says whether a channel other
// than 1 is used, allocating nothing from a size the file tells; then, once the user
// has chosen what becomes of the channels, the tracks are read into one stream of
// records each (a record a byte, dated in ms), which are merged into one stream by
// date. Only the first tempo of the file counts: it rules every track from its tick
// on (the ticks before it, and a file without tempo, go at the standard 500,000 µs a
// quarter note); later tempo events are passed over, and those that change the tempo
// counted. Each date is
// computed once, from the tick count of its event since the start of its track, so
// that events on one tick always share one millisecond.
//
// What is read of an event: a tempo (FF 51 of length 3) and the end of the track
// (FF 2F, length 0, exactly at the end of the chunk); every other meta event and all
// system exclusive data are passed over. A message is stored whole: the statuses 80
// to EF with their channel (or the channel forced), F2, F3 with their data bytes,
// F6, FA, FB, FC, FE alone; any other status byte (F1, F4, F5, F8, F9, FD) with the
// data bytes that follow it, up to the length of the message running (one data byte
// when none runs).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_cursor.h"
#include "core/return_code.h"
#include "soundobjects/stream_capture.h"

// How far a file can be taken, after its survey.
enum class MIDIfileGrade {
  Invalid,      // no header the reader can read: nothing is taken
  Incomplete,   // a rule is broken past the header: the events before were sound, the file is not taken
  Complete,     // every track read is whole; something the reader does not read was passed over (notes)
  Validated     // every byte of the file was read and is sound
};

inline constexpr int32_t kDefaultMIDItempo = 500000;   // µs per quarter note when a file names none
inline constexpr int32_t kMaxType2Tracks = 2;           // the meta events and the first item

// What the survey learnt of one track chunk.
struct MIDIfileTrackSurvey {
  std::size_t offset = 0;     // of the track's first event in the file
  std::size_t length = 0;     // bytes of events (L)
  int32_t records = 0;        // records its messages make (one a byte)
  uint64_t lastTick = 0;      // tick of its last event
};

struct MIDIfileSurvey {
  MIDIfileGrade grade = MIDIfileGrade::Invalid;
  int format = 0;                 // 0, 1 or 2
  int32_t tracksInHeader = 0;     // the header's count
  int32_t tracksToRead = 0;       // the tracks taken: all of them, or the first two of a type-2 file
  int32_t division = 0;           // ticks per quarter note
  int32_t bytesRead = 0;          // bytes of events read in the track chunks

  // The first error: where it was found and why ("" when the reason goes without saying).
  int32_t errorByte = 0;          // bytes of events read in the track chunks until then
  int32_t errorTrack = -1;        // the track being read (0 the first), -1 none
  std::string reason;             // Mac Roman, with its "…" as the system writes it

  bool tempoFound = false;        // a tempo event was read
  int32_t tempo = kDefaultMIDItempo;   // µs per quarter note: the first tempo event's
  int32_t tempoTrack = -1;        // where it was
  uint64_t tempoTick = 0;
  int32_t ignoredTempi = 0;       // later tempo events of another tempo, passed over

  bool otherChannels = false;     // a channel message is on a channel other than 1
  std::vector<uint8_t> unknownBytes;   // the status bytes F1, F4, F5, F8, F9, FD read, in file order

  std::vector<MIDIfileTrackSurvey> tracks;   // those read, in file order
  std::vector<std::string> notes;            // what was passed over (Mac Roman)

  bool Takeable() const { return grade == MIDIfileGrade::Complete || grade == MIDIfileGrade::Validated; }
  int32_t Records() const;                   // in all tracks read (INT32_MAX when beyond)
};

// Checks every rule of the file's n bytes and fills survey. Allocates nothing but the
// survey's own small lists, whose lengths the bytes read bound.
void SurveyMIDIfile(const unsigned char* bytes, std::size_t n, MIDIfileSurvey* survey);

// The date in ms of tick of a track, under the survey's tempo rule (whole part, the
// product exact). INT64_MAX for a division of 0.
int64_t MIDIfileDate(const MIDIfileSurvey& survey, uint64_t tick);

// Reads the tracks of a takeable survey into tracks (one stream per track read, each
// its records dated in ms, sequence the track's index). channel 0 keeps every channel
// message's channel; 1..16 puts every one on that channel. OK; ABORT when memory
// fails (told by the memory layer; nothing is left allocated) or the survey is not
// takeable.
ReturnCode ReadMIDItracks(const unsigned char* bytes, std::size_t n, const MIDIfileSurvey& survey, int channel,
                          Hdl<MIDIstream>* tracks);

// Every record of the tracks into one code handle, in date order (on equal dates the
// lower track first): *code receives it (null when there is no record), *count its
// records. The tracks' codes are freed and their handle with them. OK, or ABORT when
// memory fails (the tracks are freed all the same).
ReturnCode MergeMIDItracks(Hdl<MIDIstream>* tracks, Hdl<MIDIcode>* code, int32_t* count);

// Frees the tracks' codes and their handle; *tracks null.
void ReleaseMIDItracks(Hdl<MIDIstream>* tracks);

// The value of a variable-length number read at cursor: 7 bits a byte, the highest
// first, bit 7 set on every byte but the last. *ok 1, or 0 when the bytes end first
// or a fifth byte would be needed (cursor then past the four read); count += bytes read.
int32_t ReadVarLen(ByteCursor& cursor, int* ok, int32_t* count);
