#pragma once
// Csound score statements: the "i" statement of each note and of each line of a
// prototype's Csound score, preceded by the "f" statements of the controls that vary
// during it. The performance hands every NoteOn, NoteOff and score line to
// CscoreWrite, which keeps the notes sounding per line and key and writes a note's
// statement when it ends, into the score file (soundobjects/csound_score_file.h).
//
// Dates are ms; a score counts beats: d ms is d * Qclock / Pclock / 1000 beats with
// a metronome, else d / 1000 (seconds, beats at 60 a minute). Arguments p2 and p3 are
// the start and duration in beats; the instrument says which further arguments get
// the pitch, the velocities, the dilation ratio, the start and end values of the five
// controls (in the instrument's scale, through its mappings) and of its additional
// parameters, and the numbers of their function tables. Numbers are written in the C
// locale.

#include <cstdint>
#include <span>

#include "core/memory.h"
#include "timing/parameter_streaks.h"
#include "timing/performance_params.h"

// Kinds of CscoreWrite.
inline constexpr int kNoteEnd = 0;
inline constexpr int kNoteStart = 1;
inline constexpr int kScoreLine = 2;

// One note event or score line into the score. strikeagain: a NoteOn on a sounding key
// ends that note and starts a new one (else it only counts). kind: kNoteEnd, kNoteStart
// or kScoreLine. alpha: the object's dilation ratio; date: ms; iline: the score line of
// prototype j (kScoreLine); key 0..127 and velocity (the NoteOn's at a start, the
// NoteOff's at an end); chan: MIDI channel 0..15 (anything else is 0); ins: the
// instrument number that `_ins()` chose, 0 none; j: the object (prototype slot or
// simple-note code); nseq: the line, whose record is (*perf)[nseq]. OK, or ABORT which
// stops the performance (a mapping failure, told; a bad key, line, object or table; memory).
// A NoteOff on a key that is not sounding is reported in the Trace window and skipped.
int CscoreWrite(int strikeagain, int kind, double alpha, int32_t date, int iline, int key, int velocity, int chan,
                int ins, int32_t j, int nseq, Hdl<Hdl<SequencePerformance>> perf);

// Writes the "f" statement of the part alpha1..alpha2 (fractions of its span) of the
// breakpoint table coords (imax points), for control (0..4) or additional parameter ip
// (control 5 or more) of instrument slot j: table number FunctionTable + 1, at the
// statement's start scorearg[2], its size a power of two of at least 256, the control's
// GEN, then the segment lengths (adding up to the size) and the mapped values. With
// combine, each value is first combined with the score line's values scorearg[startarg]
// to scorearg[endarg]. 1 written (FunctionTable is its number); 0 no usable table (the
// cut holds fewer than 3 points); ABORT on a mapping failure, a write error or memory.
int MakeCsoundFunctionTable(int combine, std::span<const double> scorearg, double alpha1, double alpha2,
                            int32_t imax, Hdl<Coordinates> coords, int j, int control, int ip, int startarg,
                            int endarg);

// Beats per ms of the score: Qclock / Pclock / 1000 with a metronome, else 0.001.
double CsoundBeatsPerMs();
