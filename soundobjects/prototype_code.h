#pragma once
// A prototype's MIDI code taken out for an edit: its records with their dates from
// the object's start (point form), in 64 bits so that no sum or shift can wrap, and
// put back in one step. An edit works on the copy and stores it only once it is
// complete, so that an edit that fails or is declined leaves the prototype as it
// was; the store's records never stay in point form.
//
// The kinds of message the edits recognise by their status byte (the channel is the
// low four bits): NoteOn 0x90 (velocity 0 counts as a NoteOff), NoteOff 0x80,
// AllNotesOff (control change 123, value 0), and the rest by their length.

#include <cstdint>
#include <vector>

#include "core/return_code.h"

struct CodeRecord {
  int64_t time;        // ms from the start of the code
  int32_t byte;        // status or data, 0..255
  int32_t sequence;
};
using PointCode = std::vector<CodeRecord>;

// Prototype j's MIDI code in point form (empty for no code or no slot).
PointCode CodeInPointForm(int32_t j);
// Stores code as prototype j's MIDI code (delays from the record before), freeing the
// old one: p_MIDIsize follows. OK; ABORT when memory fails or a date falls outside
// 0..2147483647 ms, the prototype then unchanged. An empty code frees it.
ReturnCode StoreCode(int32_t j, const PointCode& code);

// The date of the last record, 0 for an empty code.
int64_t LastDate(const PointCode& code);

// Message kinds at record i (false when the records it needs are not there).
bool IsNoteOnAt(const PointCode& code, std::size_t i);     // 0x90..0x9F, velocity above 0
bool IsNoteOffAt(const PointCode& code, std::size_t i);    // 0x80..0x8F, or 0x90..0x9F velocity 0
bool IsAllNotesOffAt(const PointCode& code, std::size_t i);
// Records of the message that begins at i: its status record and the data records
// after it (at least 1).
std::size_t MessageLength(const PointCode& code, std::size_t i);
