/*
 * Turns the start value, end value and optional table of a changing control into a timed stream of
 * MIDI messages. StartContinuousControl ends what the line was performing, fills its record and
 * tries to take the channel. SendControl then sends one step per call, moves the next date on and,
 * after the last step, gives the channel to another line waiting for it. Both work on the
 * per-channel flag, date and line, which must be changed together; a line left waiting is known by
 * its ibm above 0. InitContinuousControl has to make the table of last values before
 * ForgetOldValues can succeed.
 */
#include "timing/continuous_control.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "core/control_rates.h"
#include "core/default_performance_values.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "timing/control_indices.h"

Hdl<OldValue> p_Oldvalue;
char ChangedSwitch[kMIDIchannels], ChangedPitchbend[kMIDIchannels], ChangedPressure[kMIDIchannels],
    ChangedModulation[kMIDIchannels], ChangedVolume[kMIDIchannels], ChangedPanoramic[kMIDIchannels];

ReturnCode ForgetOldValues() {
  if (p_Oldvalue == nullptr || HandleCount(p_Oldvalue) < kMIDIchannels) return ABORT;
  // The marks can't be mistaken for a value that was sent: Remember stores 0 to 127 in the bytes,
  // and SendControl hands it 0 to 16383 for the two ints.
  for (int c = 0; c < kMIDIchannels; ++c) (*p_Oldvalue)[c] = OldValue{255, 255, 255, 0, -1, -1};
  return OK;
}

ReturnCode InitContinuousControl() {
  // The flags are cleared before the table is made, so they are in a known state even when the
  // allocation fails.
  for (char* flags : {ChangedSwitch, ChangedPitchbend, ChangedPressure, ChangedModulation, ChangedVolume,
                      ChangedPanoramic})
    for (int c = 0; c < kMIDIchannels; ++c) flags[c] = 0;
  p_Oldvalue = GiveSpaceFor<OldValue>(kMIDIchannels);
  if (p_Oldvalue == nullptr) return ABORT;
  return ForgetOldValues();
}

namespace {

constexpr int32_t kMaxControlValue = 16383;   // 14 bits

// Holds a 64-bit result at the nearest 32-bit limit, so that a date too far ahead stays late
// instead of wrapping round to a negative one.
int32_t Saturated(int64_t x) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// These tables are indexed by channel number 1..16, hence the chan + 1 in Findibm. Null means that
// the index is not one of the five controls.
const int* RatesOf(int iparam) {
  switch (iparam) {
    case IPITCHBEND: return PitchbendRate;
    case IVOLUME: return VolumeRate;
    case IMODULATION: return ModulationRate;
    case IPRESSURE: return PressRate;
    case IPANORAMIC: return PanoramicRate;
    default: return nullptr;
  }
}

// The message depends on Beta but the ABORT does not, so a check and its exit fit in one
// statement.
ReturnCode Inconsistent(const char* what) {
  if (Beta) Alert1(what);
  return ABORT;
}

// The record of control iparam of line nseq, or null when the tables don't hold it.
ContinuousControl* RecordOf(Hdl<LineControls> p_control, int nseq, int iparam) {
  // The index is held below both the declared number and the real size of the handle, so a number
  // set too high can't lead beyond the block.
  if (p_control == nullptr || nseq < 0 || nseq >= HandleCount(p_control)) return nullptr;
  const LineControls& line = (*p_control)[nseq];
  if (line.param == nullptr || iparam < 0 || iparam >= std::min(line.number, HandleCount(line.param))) return nullptr;
  return &(*line.param)[iparam];
}

// Has to pass before the three per-channel tables are indexed by chan.
bool HoldsChannel(Hdl<ControlFlags> p_active, Hdl<ControlInts> controldate, Hdl<ControlInts> controlseq, int chan) {
  return chan >= 0 && chan < kMIDIchannels && p_active != nullptr && controldate != nullptr && controlseq != nullptr &&
         HandleCount(p_active) > chan && HandleCount(controldate) > chan && HandleCount(controlseq) > chan;
}

// A data byte as it leaves: above 127 it is sent as 127, never as a status byte.
uint8_t DataByte(int32_t x) { return static_cast<uint8_t>(std::clamp<int32_t>(x, 0, 127)); }

// The last value of the control on the channel, and its changed mark.
void Remember(Hdl<OldValue> p_oldvalue, int chan, int iparam, int32_t m) {
  // Without a record for the channel only the changed mark is set, so a reset still learns that
  // the control was touched.
  OldValue* old = p_oldvalue != nullptr && HandleCount(p_oldvalue) > chan ? &(*p_oldvalue)[chan] : nullptr;
  // 255 in a byte means nothing was sent: a byte control keeps the value it can send.
  const uint8_t byte = DataByte(m);
  switch (iparam) {
    case IPITCHBEND:
      if (old) old->pitchbend = m;
      ChangedPitchbend[chan] = 1;
      break;
    case IVOLUME:
      if (old) old->volume = byte;
      ChangedVolume[chan] = 1;
      break;
    case IMODULATION:
      if (old) old->modulation = m;
      ChangedModulation[chan] = 1;
      break;
    case IPRESSURE:
      if (old) old->pressure = byte;
      ChangedPressure[chan] = 1;
      break;
    case IPANORAMIC:
      if (old) old->panoramic = byte;
      ChangedPanoramic[chan] = 1;
      break;
    default: break;
  }
}

// The event takes its time from Tcurr, so the caller must set Tcurr for this date first, as
// SendControl does.
ReturnCode Send(int32_t date, int nseq, int* laststatus, uint8_t type, int status, int data1, int data2) {
  MIDIEvent e{Tcurr, type, static_cast<uint8_t>(status), DataByte(data1), DataByte(data2)};
  return SendToDriver(date, nseq, laststatus, &e);
}

// The message that carries value m of the control on the channel.
ReturnCode SendValue(int32_t date, int nseq, int* laststatus, int chan, int iparam, int32_t m) {
  switch (iparam) {
    // The 14 bits leave as two 7-bit halves, the low one first: 8192 gives 0 and 64, 16383 gives
    // 127 and 127.
    case IPITCHBEND: return Send(date, nseq, laststatus, kThreeByteEvent, 224 + chan, m % 128, m / 128);
    case IVOLUME: return Send(date, nseq, laststatus, kThreeByteEvent, 176 + chan, VolumeControl[chan + 1], m);
    case IMODULATION: {
      // The high 7 bits go to controller 1, then the low 7 to controller 33: 1000 gives 7, then
      // 104. When the first message fails the second is not tried.
      const int r = Send(date, nseq, laststatus, kThreeByteEvent, 176 + chan, 1, m / 128);
      if (r != OK) return r;
      return Send(date, nseq, laststatus, kThreeByteEvent, 176 + chan, 33, m % 128);
    }
    // Channel pressure has a single value; it travels in the second data field, with 0 in the
    // first.
    case IPRESSURE: return Send(date, nseq, laststatus, kTwoByteEvent, 208 + chan, 0, m);
    case IPANORAMIC: return Send(date, nseq, laststatus, kThreeByteEvent, 176 + chan, PanoramicControl[chan + 1], m);
    default: return ABORT;
  }
}

}  // namespace

int Findibm(int iparam, int32_t duration, int chan) {
  const int* rates = RatesOf(iparam);
  if (rates == nullptr) return 1;
  if (chan < 0 || chan >= kMIDIchannels) return 0;
  // The division drops the fraction: 500 ms at rate 50 gives 25 steps, but 10 ms gives 0, and
  // StartContinuousControl then sends nothing for that object.
  return Saturated(static_cast<int64_t>(duration) * rates[chan + 1] / 1000);
}

double GetTableValue(double x, int32_t imax, Hdl<Coordinates> coords, double start, double end) {
  // Written as a negation so that a NaN becomes 0 as well; a plain x < 0. would let it through.
  if (!(x >= 0.)) x = 0.;
  if (x > 1.) x = 1.;
  if (imax == 0) return start + (end - start) * x;
  if (imax < 0 || coords == nullptr || imax > HandleCount(coords)) return Infpos;
  const Coordinates* p = *coords;
  // Abscissas that stand still or go back make no curve.
  for (int32_t i = 1; i < imax; ++i)
    if (p[i].x <= p[i - 1].x) return Infpos;
  // With the points (0, 0), (100, 50), (200, 0) and x = 0.25, at is 50, the search stops at i = 1
  // and the result is 0 + 50 * 50 / 100 = 25.
  const double at = x * p[imax - 1].x;
  int32_t i = 0;
  while (i < imax && p[i].x < at) ++i;
  // Happens when the last abscissa is negative: x = 0 then gives at = 0, which lies beyond the
  // whole table.
  if (i == imax) return Infpos;
  if (i == 0) return p[0].y;
  return p[i - 1].y + (p[i].y - p[i - 1].y) * (at - p[i - 1].x) / (static_cast<double>(p[i].x) - p[i - 1].x);
}

ReturnCode SendControl(Hdl<LineControls> p_control, int32_t origin, int chan, int iparam, int maxconc, int silent,
                int silent2, int* laststatus, Hdl<ControlFlags> p_active, Hdl<ControlInts> controldate,
                Hdl<ControlInts> controlseq, Hdl<OldValue> p_oldvalue) {
  if (iparam < 0 || iparam >= kStandardControls) return Inconsistent("Err. SendControl(). iparam out of range");
  if (!HoldsChannel(p_active, controldate, controlseq, chan))
    return Inconsistent("Err. SendControl(). chan out of range");
  const int nseq = (*controlseq)[chan][iparam];
  if (nseq < 0 || nseq >= maxconc) return Inconsistent("Err. SendControl(). nseq out of range");
  ContinuousControl* c = RecordOf(p_control, nseq, iparam);
  if (c == nullptr) return Inconsistent("Err. SendControl(). No control for this line");
  if (c->channel != chan) return Inconsistent("Err. SendControl(). Wrong channel");
  if (!(*p_active)[chan][iparam]) return Inconsistent("Err. SendControl(). Control is not active");
  if (laststatus == nullptr) return ABORT;

  // In item time, without origin. A stream with ibm 0 or less sends nothing and keeps this stored
  // date for the hand-over below.
  int64_t next = (*controldate)[chan][iparam];
  if (c->ibm > 0) {
    // step runs from 0 to ibm inclusive, so the fraction goes from exactly 0 to exactly 1 and both
    // end values are reached.
    double value = GetTableValue(static_cast<double>(c->step) / c->ibm, c->imax, c->coords, c->startvalue,
                                 c->endvalue);
    if (value == Infpos || value != value) return ABORT;
    bool inRange = true;
    // A value just outside the range is pulled to its edge: -0.05 becomes 0 and 16383.5 becomes
    // 16383. One farther out is neither remembered nor sent, but the step still advances, so the
    // stream goes on.
    if (value > -0.1 && value < 0.) value = 0.;
    else if (value > kMaxControlValue && value < kMaxControlValue + 1) value = kMaxControlValue;
    else if (value < -0.1 || value >= kMaxControlValue + 1) inRange = false;
    if (inRange) {
      const int32_t m = static_cast<int32_t>(value);
      // 64 bits: a long object at a high rate would overflow duration * step.
      const int32_t date =
          Saturated(static_cast<int64_t>(origin) + c->starttime + static_cast<int64_t>(c->duration) * c->step / c->ibm);
      // Set before SendValue, whose events copy it. The max keeps a Time_res of 0 from dividing.
      Tcurr = date / std::max<int32_t>(Time_res, 1);
      Remember(p_oldvalue, chan, iparam, m);
      if (!silent && !silent2) {
        const int r = SendValue(date, nseq, laststatus, chan, iparam, m);
        if (r != OK) return r;
      }
    }
    ++c->step;
    // Computed with the step already raised, so after the last message it lies one interval past
    // the object's end: 1000 ms in 4 steps gives start + 1250. The hand-over looks for a line that
    // is due at that date.
    next = static_cast<int64_t>(c->starttime) + static_cast<int64_t>(c->duration) * c->step / c->ibm;
    (*controldate)[chan][iparam] = Saturated(next);
  }
  if (c->step <= c->ibm) return OK;

  // All ibm + 1 messages are out: the channel's control passes to the first other
  // line that bends it, at the step its own dates reach.
  c->ibm = -1;
  (*p_active)[chan][iparam] = 0;
  (*controldate)[chan][iparam] = Infpos;
  const int32_t lines = std::min<int32_t>(maxconc, HandleCount(p_control));
  for (int i = 0; i < lines; ++i) {
    if (i == nseq) continue;
    ContinuousControl* other = RecordOf(p_control, i, iparam);
    if (other == nullptr || other->ibm <= 0 || other->channel != chan) continue;
    // No step can be derived without a duration, and the division below would be by 0; the line is
    // passed over.
    if (other->duration <= 0) {
      other->step = 0;
      continue;
    }
    // A line that started at 1000 with 2000 ms and 100 steps, taken over at 1500, enters at step
    // 25. The max covers a line whose start is still to come.
    const int64_t step = std::max<int64_t>(0, (next - other->starttime) * other->ibm / other->duration);
    // Its whole stream is already past, so it is put out of use and no later hand-over considers
    // it.
    if (step > other->ibm) {
      other->ibm = -1;
      continue;
    }
    other->step = static_cast<int32_t>(step);
    (*controldate)[chan][iparam] = Saturated(next);
    (*controlseq)[chan][iparam] = i;
    (*p_active)[chan][iparam] = 1;
    // One line takes the channel; the others still waiting keep their ibm and may follow when this
    // one ends.
    break;
  }
  return OK;
}

ReturnCode StartContinuousControl(Hdl<LineControls> p_control, int nseq, int iparam, const InstanceValue& value,
                           int32_t starttime, int32_t endtime, int32_t origin, int maxconc, int silent, int silent2,
                           int* laststatus, Hdl<ControlFlags> p_active, Hdl<ControlInts> controldate,
                           Hdl<ControlInts> controlseq, Hdl<OldValue> p_oldvalue) {
  if (nseq < 0 || nseq >= maxconc) return Inconsistent("Err. StartContinuousControl(). nseq out of range");
  ContinuousControl* c = RecordOf(p_control, nseq, iparam);
  if (c == nullptr || iparam >= kStandardControls)
    return Inconsistent("Err. StartContinuousControl(). No control for this line");
  if (c->ibm >= 0) {
    // The stream of the object before on this line is still running: it says its last word.
    const int held = c->channel;
    // Only a stream that holds its channel sends a last message. One that was waiting for a
    // channel is simply dropped.
    if (HoldsChannel(p_active, controldate, controlseq, held) && (*p_active)[held][iparam] &&
        (*controlseq)[held][iparam] == nseq) {
      const int r = SendControl(p_control, origin, held, iparam, maxconc, silent, silent2, laststatus, p_active,
                                controldate, controlseq, p_oldvalue);
      if (r != OK) return r;
      // Unless that message ended it and another line took the channel over.
      if ((*controlseq)[held][iparam] == nseq) {
        (*p_active)[held][iparam] = 0;
        (*controldate)[held][iparam] = Infpos;
      }
    }
    c = RecordOf(p_control, nseq, iparam);
    c->ibm = -1;
  }
  const int chan = value.channel - 1;
  if (!HoldsChannel(p_active, controldate, controlseq, chan))
    return Inconsistent("Err. StartContinuousControl(). chan out of range");
  c->startvalue = value.start;
  c->endvalue = value.end;
  c->imax = value.imax;
  // The handle refers to the instance's own table, which must therefore outlive the stream.
  c->coords = value.coords;
  c->starttime = starttime;
  c->duration = Saturated(static_cast<int64_t>(endtime) - starttime);
  c->channel = static_cast<int16_t>(chan);
  c->ibm = Findibm(iparam, c->duration, chan);
  c->step = 0;
  // When the channel is taken the record stays filled in with its ibm above 0, and that is how
  // SendControl finds it later.
  if ((*p_active)[chan][iparam] || c->ibm < 1) return OK;
  (*p_active)[chan][iparam] = 1;
  (*controlseq)[chan][iparam] = nseq;
  (*controldate)[chan][iparam] = starttime;
  return SendControl(p_control, origin, chan, iparam, maxconc, silent, silent2, laststatus, p_active, controldate,
                     controlseq, p_oldvalue);
}
