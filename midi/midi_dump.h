#pragma once
// The decimal MIDI dump: a plain text file of lines ended by CR, which holds raw MIDI
// bytes (a system exclusive bulk dump, for instance) without their times:
//
//   "QM2 decimal MIDI dump"
//   n, the number of bytes ("%ld")
//   n lines of one byte each, in decimal 0..255 ("%ld")
//
// and nothing after the last byte line. A reader takes the low eight bits of each
// value, and never believes a count that the file is too short to hold.

#include <cstdint>

#include "core/return_code.h"
#include "soundobjects/prototype_store.h"   // MIDIcode

inline constexpr char kMidiDumpTitle[] = "QM2 decimal MIDI dump";

// Writes the dump of the n records' bytes into the open file refnum, from its current
// position. OK, or the failing write's result.
ReturnCode WriteMidiDump(int16_t refnum, const MIDIcode* codes, int32_t n);

// What the beginning of a dump says.
enum class MidiDumpHeader {
  Read,       // the title and a count that the rest of the file can hold
  NotADump,   // the first line is not the title
  Short,      // the file ends, or the count is no number or more than the file can hold
};
// Reads the title and the count of the open file refnum from *p_pos (0 at the start),
// which then points at the first byte line.
MidiDumpHeader ReadMidiDumpHeader(int16_t refnum, int32_t* p_count, int32_t* p_pos);
// The next byte line: OK with its value, NO when it is missing or no number.
ReturnCode ReadMidiDumpByte(int16_t refnum, int32_t* p_value, int32_t* p_pos);
