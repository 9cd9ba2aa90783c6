#pragma once
// What the performance engine keeps per line of the phase diagram while it performs
// an item: the continuous parameters of the object the line is playing, and, per MIDI
// key, the note that sounds on that line. The Csound score writer reads and updates it:
// a note's statement is written when the note ends, from what was captured when it
// started.
//
// Parameter indices: 0 to 4 the five standard controls in control-index order
// (pitchbend, volume, modulation, pressure, panoramic; see the constants of
// soundobjects/csound_instruments.h), 5 and more the string-constant index of an
// additional parameter of a Csound instrument.
//
// The functions here read and set no global: the records are the caller's.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "timing/parameter_streaks.h"

inline constexpr int kKeys = 128;                // MIDI keys 0..127
inline constexpr int kStandardParams = 5;        // a line always has these parameters

// One continuous parameter of the current object of a line.
struct ParamPerformance {
  double startvalue;        // at the start of its streak (MIDI scale for the five controls)
  double endvalue;          // at its end
  int16_t active;           // 0: the object gives no value (or may not change it)
  int16_t mode;             // 1 the same value throughout; 2 (or 3) changing during the object
  int32_t imax;             // breakpoints in coords; 0: straight from startvalue to endvalue
  Hdl<Coordinates> coords;  // the breakpoint table, or null; owned by the object, never by a copy
  int32_t starttime;        // start date of the streak, ms
  int32_t dur;              // its duration, ms
};

// The per-line record: a handle of one of these for each line, and the performance
// hands the handle of those handles to the score writer. The start dates per key are
// those of the notes sounding: in beats where the score writer keeps them, in item ms
// where a piano roll is drawn.
struct SequencePerformance {
  int32_t numberparams;                   // entries of params
  Hdl<ParamPerformance> params;           // the line's parameters by parameter index
  Hdl<ParamPerformance> keyparams[kKeys]; // per key: copy of params when its sounding note started,
                                          // null when none; owned by this record
  int32_t level[kKeys];                   // notes on per key
  double starttime[kKeys];                // start of the key's sounding note: beats in a Csound
                                          // score, ms in a piano roll
  int32_t velocity[kKeys];                // its NoteOn velocity
  float alpha[kKeys];                     // its dilation ratio
  int16_t xpandkey;                       // the key transforms of the object whose start came
  int16_t xpandval;                       // last on the line: ExpandKey's centre and factor index,
  int8_t transposefirst;                  // transposition before expansion,
  int32_t transposition;                  // and the transposition in cents
};

// A line's record with kStandardParams parameters, all inactive, and no note on any
// key. Null after the memory layer's alert.
Hdl<SequencePerformance> NewSequencePerformance();

// The record as a pass begins: no note on any key (counts 0, per-key copies freed) and
// every parameter inactive. OK, or ABORT for a record that lacks its kStandardParams
// parameters.
ReturnCode ClearSequencePerformance(Hdl<SequencePerformance> h);

// The parameter of index p of the record's line, made (inactive) with the entries
// before it when the table does not reach it, and counted in numberparams. Null for a
// negative p, or after the memory layer's alert.
ParamPerformance* ParamSlot(Hdl<SequencePerformance> h, int32_t p);

// Frees the record with its parameters and per-key copies; *p_h becomes null.
void DisposeSequencePerformance(Hdl<SequencePerformance>* p_h);
