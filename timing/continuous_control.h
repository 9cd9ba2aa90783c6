#pragma once
// The continuous controls of a performance. An instance may carry changing values
// of the five standard MIDI controls (pitch bend, volume, modulation, channel
// pressure, panoramic): a start value, an end value and possibly a breakpoint table.
// While it is performed, each becomes a stream of controller messages sent at the
// channel's sampling rate (core/control_rates.h) across the object's duration: ibm
// steps, ibm + 1 messages from the start value to the end value. One line performs a
// control on a channel at a time; when its stream ends, another line bending the same
// channel takes over at the step its own dates reach.
//
// The last value sent of each control on each channel is kept, so that the next
// performance starts from it and a reset knows what to send back.
//
// Words: a line is a line of the phase diagram (nseq); a channel here is 0..15; the
// per-channel state (which control is active, the line performing it, the date of
// its next message) is the performance engine's, passed in handles of 16 entries.

#include <array>
#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "midi/midi_programs.h"
#include "timing/parameter_streaks.h"

// The five standard controls, by control index (their names: timing/control_indices.h).
inline constexpr int kStandardControls = 5;

// The stream that performs one control of a line's current object.
struct ContinuousControl {
  double startvalue;         // at the object's start
  double endvalue;           // at its end
  int32_t starttime;         // item date (ms) of the object's start
  int32_t duration;          // ms
  int32_t step;              // messages sent so far
  int32_t ibm;               // steps: ibm + 1 messages; -1 not in use
  int16_t channel;           // 0..15
  int32_t imax;              // points of the breakpoint table, 0 a straight line
  Hdl<Coordinates> coords;   // the table, or null; owned by the instance
};

// The streams of one line, by control index (5 records at least).
struct LineControls {
  int32_t number;
  Hdl<ContinuousControl> param;
};

// Per channel 0..15, by control index.
using ControlFlags = std::array<char, kStandardControls>;   // the control is being performed
using ControlInts = std::array<int32_t, kStandardControls>;  // a line, or a date (Infpos: none)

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

// The steps of a stream of control iparam lasting duration ms on channel chan
// (0..15): duration * rate / 1000 at the channel's rate for that control, in 64
// bits; 1 for an index that is not one of the five, 0 for a channel outside 0..15.
// Reads PitchbendRate, VolumeRate, ModulationRate, PressRate, PanoramicRate.
int Findibm(int iparam, int32_t duration, int chan);

// The value at fraction x (clamped to 0..1) of a stream: start + (end - start) * x
// for imax 0, else the linear interpolation in the imax points of coords at x times
// the last point's abscissa (the first point's value up to it). Infpos for a table
// that can't be read: imax negative or beyond the handle, no handle, or abscissas
// that do not increase.
double GetTableValue(double x, int32_t imax, Hdl<Coordinates> coords, double start, double end);

// Sends the next message of the stream performing iparam on channel chan, dated
// from origin (driver ms of item date 0), and ends or hands over the stream once its
// ibm + 1 messages are out. silent (Csound) and silent2 (piano roll) keep the
// messages from being sent; the last values are kept all the same. *laststatus is
// the caller's running-status memory for SendToDriver. 1, the code of a failed send,
// or ABORT for inconsistent arguments or a table that can't be read.
// Reads VolumeControl, PanoramicControl, Time_res and the rates; sets Tcurr and the
// control's Changed flag (ChangedPitchbend, ChangedVolume, ChangedModulation,
// ChangedPressure, ChangedPanoramic).
ReturnCode SendControl(Hdl<LineControls> p_control, int32_t origin, int chan, int iparam, int maxconc, int silent,
                int silent2, int* laststatus, Hdl<ControlFlags> p_active, Hdl<ControlInts> controldate,
                Hdl<ControlInts> controlseq, Hdl<OldValue> p_oldvalue);

// At an object's start on line nseq: a stream of iparam still running on the line
// gets its last message (when it holds its channel) and is put out of use; then the
// stream is set up from the instance's value (start and end values, table, channel
// value.channel - 1) over starttime..endtime and, when the channel's control is free
// and the stream has a step, takes the channel and sends its first message. 1, the
// result of SendControl, or ABORT for a channel outside 1..16 or a line or control
// the tables don't hold.
// Reads and sets what SendControl reads and sets.
ReturnCode StartContinuousControl(Hdl<LineControls> p_control, int nseq, int iparam, const InstanceValue& value,
                           int32_t starttime, int32_t endtime, int32_t origin, int maxconc, int silent, int silent2,
                           int* laststatus, Hdl<ControlFlags> p_active, Hdl<ControlInts> controldate,
                           Hdl<ControlInts> controlseq, Hdl<OldValue> p_oldvalue);

// Every channel's record back to the nothing-sent marks. 1, or ABORT without a table.
// Sets p_Oldvalue.
ReturnCode ForgetOldValues();

// Start-up: the table is made with its marks. OK or ABORT.
ReturnCode InitContinuousControl();
