#pragma once
// The continuous controls of a performance: the reader of their breakpoint tables,
// and the last controller values sent on each MIDI channel, so that a performance
// starts from them and a reset knows what to send back.

#include <cstdint>

#include "core/memory.h"
#include "midi/midi_programs.h"
#include "timing/parameter_streaks.h"

// One channel's last values; 255 (bytes) and -1 (ints) mean nothing was sent yet.
struct OldValue {
  uint8_t pressure;
  uint8_t volume;
  uint8_t panoramic;
  uint8_t pad;
  int32_t pitchbend;
  int32_t modulation;
};
static_assert(sizeof(OldValue) == 12);

extern Hdl<OldValue> p_Oldvalue;   // records 0..15, channel c in record c - 1

// Per channel 0..15: the performance changed that controller, so a reset sends it back.
extern char ChangedSwitch[kMIDIchannels], ChangedPitchbend[kMIDIchannels], ChangedPressure[kMIDIchannels],
    ChangedModulation[kMIDIchannels], ChangedVolume[kMIDIchannels], ChangedPanoramic[kMIDIchannels];

// The value at fraction alpha (clamped to 0..1) of a continuous parameter: start +
// (end - start) * alpha when imax is 0, else the linear interpolation in the imax
// points of coords at x = alpha * the last point's x (the first point's value at or
// before it). Infpos for a table that can't be read: imax negative or beyond the
// handle, no handle, or abscissas out of order around x.
double GetTableValue(double alpha, int32_t imax, Hdl<Coordinates> coords, double start, double end);

// Every channel's record back to the nothing-sent marks. 1, or ABORT without a table.
int ForgetOldValues();

// Start-up: the table is made with its marks. OK or ABORT.
int InitContinuousControl();
