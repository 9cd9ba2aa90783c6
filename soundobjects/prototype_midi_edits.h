#pragma once
// One-shot transformations of a sound-object prototype's MIDI code, which the
// editor's page 5 offers: rescaling the duration, velocities, quantization, removing
// messages, minimum note lengths, one note at a time per channel, silences, and a
// fresh recording from MIDI input. None can be undone: each asks first ("... can't
// be undone. Proceed anyway", default No), and a declined or failed edit leaves the
// prototype as it was. Each ends with ChangedProtoType(j): the last paste can no
// longer be undone.
//
// Results: 1 done (or nothing to do, as said), 0 refused or declined, ABORT when
// memory fails or a date would leave the 32-bit range. Unless said otherwise an edit
// first checks that the prototype has MIDI code (CheckNonEmptyMIDI).

#include <cstdint>

#include "core/return_code.h"

// 1 when j is a terminal's prototype with MIDI code; else 0, after the alert "This
// sound-object prototype does not contain any MIDI message" for an empty code.
ReturnCode CheckNonEmptyMIDI(int32_t j);

// Rescales the MIDI code and the Csound score so that the object lasts newduration
// ms: the dates from the pre-roll on are stretched, the score's text rewritten. An
// object of null duration is told ("Duration of sound-object prototype is null.
// Can't be rescaled") and left (1); a duration below 1 ms is refused (0).
ReturnCode AdjustDuration(int32_t j, int32_t newduration);
// Every NoteOn velocity becomes vmin (vmin = vmax), or the range used is mapped
// linearly onto vmin..vmax ("Velocity range is not significant in this object": 1).
ReturnCode AdjustVelocities(int32_t j, int vmin, int vmax);
// Moves each NoteOn to the nearest multiple of p_Quan[j] (nothing for a step below 3 ms).
ReturnCode QuantizeNoteOn(int32_t j);
// Removes the AllNotesOff messages (only after the insert point, when the user says
// so); confirm asks first.
ReturnCode SuppressAllNotesOff(int confirm, int32_t j);
// Removes every message of kind 160 (key pressure), 208 (channel pressure), 224
// (pitch bend) or 248 (timing clock); for the clock, a code that starts with a clock
// also loses the delay before it. confirm: "No event was found" is alerted too.
ReturnCode SuppressMessages(int confirm, int32_t j, int kind);
// Gives every note at least minimum ms, never past the next NoteOn of its channel and
// key; a key struck again while it sounds is ended first.
ReturnCode ExpandDurations(int32_t j, int32_t minimum);
// At most one note sounds at a time on each channel: a NoteOn ends the note sounding
// there, and only the NoteOff of the key still sounding is kept.
ReturnCode MakeMonodic(int32_t j);
// Appends an AllNotesOff of channel 1 at the date of the last record (no question).
ReturnCode AppendAllNotesOff(int32_t j);
// Inserts a silence of duration ms at the insert point, or at the beginning.
ReturnCode InsertSilence(int32_t j, int32_t duration);
// Appends a silence of duration ms (a timing clock that long after the last record).
ReturnCode AppendSilence(int32_t j, int32_t duration);
// Replaces the MIDI code by a recording of MIDI input until the user clicks (no
// check of the code before, no question); the recording's result.
ReturnCode RecordPrototype(int32_t j);

// Restore non-decreasing dates from record (or score line) from on, a message that
// is too late moving later past the records dated before it. 1, 0 for a prototype
// or a start outside the code.
ReturnCode SortMIDIdates(int32_t from, int32_t j);
ReturnCode SortCsoundDates(int32_t from, int32_t j);
