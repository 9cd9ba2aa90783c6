#pragma once
// Durations and periods of sound-object prototypes, and the two changes of date
// form that every edit of a prototype's MIDI code or score dates goes through.
// A duration of 2 ms or less counts as null.

#include <cstdint>

#include "core/return_code.h"
#include "soundobjects/prototype_store.h"

// Recomputes p_Dur[j]: from the MIDI code (last date - pre-roll + post-roll) when
// there is one, else from the score (its latest end, likewise). *lengthening gets
// how many ms the score lasts beyond the MIDI code (negative: it is shorter), when
// the difference exceeds the driver's resolution. OK, or ABORT when a change of
// date form fails (the prototype is then left as it was).
ReturnCode SetPrototypeDuration(int32_t j, int* lengthening);

// Splits prototype j dilated by alpha into the part before its period and the
// period. 1 when a period of at least 3 ms exists, else 0 (both outputs 0).
int GetPeriod(int32_t j, double alpha, double* period, double* beforeperiod);

// Turns prototype j's MIDI code (midicodes given) or score dates (csoundtimes
// given) into dates from the object's start; sizes is the matching count array.
// 1, also for nothing to convert; 0 when that kind is already in point form and
// not empty, or when a date would leave the 32-bit range (nothing changed then).
int DurationToPoint(Hdl<Hdl<MIDIcode>> midicodes, Hdl<Hdl<int32_t>> csoundtimes, Hdl<int32_t> sizes, int32_t j);
// The inverse. 1, or 0 when that kind is not in point form and not empty (or a
// delay would leave the 32-bit range).
int PointToDuration(Hdl<Hdl<MIDIcode>> midicodes, Hdl<Hdl<int32_t>> csoundtimes, Hdl<int32_t> sizes, int32_t j);

// 1 when j is a terminal's prototype with a duration above 2 ms; otherwise 0, with
// the alert "Invalid option because the duration of this object is null" for a
// j below Jvok.
int CheckDuration(int32_t j);

// Pre-roll and post-roll of prototype j in ms: 1 when j < Jvok has a duration
// above 2 ms, else 0 with both set to 0.
int GetPrePostRoll(int32_t j, double* preroll, double* postroll);
