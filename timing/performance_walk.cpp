#include "timing/performance_walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "core/window_table.h"
#include "grammar/k_parameters.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/midi_listener.h"
#include "midi/midi_output.h"
#include "midi/synchronisation.h"
#include "midi/tick_cycles.h"
#include "platform/clock.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/timed_wait.h"
#include "soundobjects/csound_score.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"
#include "timing/channel_velocity.h"
#include "timing/control_indices.h"
#include "timing/object_scripts.h"
#include "timing/performance.h"
#include "timing/phase_diagram.h"

namespace {

constexpr int kNoteOn = 0x90, kNoteOff = 0x80, kControl = 0xB0, kPressure = 0xD0, kPitchbend = 0xE0;
constexpr int kTimingClock = 248;
constexpr int kFirstSwitch = 64, kSwitches = 32;
constexpr int kSimpleNoteRecords = 6;        // a NoteOn and a NoteOff of three bytes each
constexpr int32_t kSimpleNoteLength = 1000;  // ms between them at ratio 1
constexpr int kProgressEvery = 11;           // objects between two progress lines of the file modes

int32_t Saturated(int64_t x) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The truncation of x as an int32, saturated (0 for a NaN).
int32_t Truncated(double x) {
  if (!(x == x)) return 0;
  return static_cast<int32_t>(std::clamp(x, -2147483648., 2147483647.));
}

int32_t Unit() { return std::max<int32_t>(Time_res, 1); }

SoundObjectInstance& Instance(int32_t k) { return (*p_Instance)[k]; }

// A byte flag of the prototype store for object j, def for an object the store does not hold.
int Flag(Hdl<int8_t> table, int32_t j, int def) {
  if (table == nullptr || !IsPrototypeSlot(j) || j >= HandleCount(table)) return def;
  return (*table)[j];
}

// Object j is a prototype of the alphabet, whose permissions apply.
bool IsPrototype(int32_t j) { return j > 0 && j < Jvok && IsPrototypeSlot(j); }

// The volume or panoramic control may change object j.
bool MayChange(int p, int32_t j) {
  if (!IsPrototype(j)) return true;
  if (p == IVOLUME) return Flag(p_OkVolume, j, 1) == 1;
  if (p == IPANORAMIC) return Flag(p_OkPan, j, 1) == 1;
  return true;
}

// What an object plays.
enum class Records { None, SimpleNote, MIDICode, ScoreLines };

Records RecordsOf(int32_t j, const OutputModes& modes, int32_t* n) {
  *n = 0;
  if (j >= SIMPLENOTE) {
    *n = kSimpleNoteRecords;
    return Records::SimpleNote;
  }
  if (!IsPrototypeSlot(j)) return Records::None;
  if (modes.csound && !ConvertMIDItoCsound && UsableCsoundSize(j) > 0) {
    *n = UsableCsoundSize(j);
    return Records::ScoreLines;
  }
  if ((Flag(p_Type, j, 0) & kMIDISequenceKind) != 0 && UsableMIDIsize(j) > 0) {
    *n = UsableMIDIsize(j);
    return Records::MIDICode;
  }
  return Records::None;
}

// The time of record i in ms from the record before, at ratio 1.
int32_t RecordTime(Records kind, int32_t j, int32_t i) {
  switch (kind) {
    case Records::MIDICode: return (*(*pp_MIDIcode)[j])[i].time;
    case Records::ScoreLines: return (*(*pp_CsoundTime)[j])[i];
    case Records::SimpleNote: return i == 3 ? kSimpleNoteLength : 0;
    default: return 0;
  }
}

int32_t ScaledTime(Records kind, int32_t j, int32_t i, double beta) { return Truncated(RecordTime(kind, j, i) * beta); }

// The pre-roll of object j at ratio beta, ms.
int32_t PreRoll(int32_t j, double beta) {
  if (j >= SIMPLENOTE || !IsPrototypeSlot(j) || p_PreRoll == nullptr || j >= HandleCount(p_PreRoll)) return 0;
  const int32_t preroll = (*p_PreRoll)[j];
  return Flag(p_PreRollMode, j, -1) == -1 ? preroll : Truncated(preroll * beta);
}

// The key as the instance transforms it, before any map.
int Transformed(int key, const SoundObjectInstance& in) {
  if (in.transposefirst == 1) {
    TransposeKey(&key, in.transposition);
    return ExpandKey(key, in.xpandkey, in.xpandval);
  }
  key = ExpandKey(key, in.xpandkey, in.xpandval);
  TransposeKey(&key, in.transposition);
  return key;
}

int ClampKey(int key) { return std::clamp(key, 0, kKeys - 1); }
int DataByte(int x) { return std::clamp(x, 0, 127); }

void AddWaitTime(uint32_t ticks) {
  LapWait += ticks;
  if (WaitEndDate != 0) WaitEndDate += ticks;
}

// The running values of the instance being served.
struct Visit {
  int32_t k = 0;
  int32_t j = 0;           // its object, the absolute value of its code
  bool outtime = false;    // an out-time object: no initial controllers
  bool simple = false;     // a simple note
  bool haschannel = false; // the instance names a channel
  int c0 = 0;              // its channel 0..15
  int nseq = 0;            // its line
  int strike = 0;          // strike mode
  Records kind = Records::None;
  int32_t n = 0;           // its records
  int simplekey = 0;       // a simple note's key
  bool mapping = false;    // its keys go through its key maps
  bool velocity = false;   // its velocities follow the instance's
  bool discard = false;    // only the releases of the last period are sent
  bool cyclic = false;
};

class Walker {
 public:
  explicit Walker(PerformanceState& p) : p_(p) {}

  int Run() {
    int32_t k = p_.firstinstance;
    if (k < 2 || k > p_.kmax) return OK;
    queued_.assign(static_cast<std::size_t>(p_.kmax) + 1, Infpos);
    for (int32_t i = 2; i <= p_.kmax; ++i)
      if (i != k) Queue(i);
    pending_ = (*p_.play)[k].nextdate;
    for (;;) {
      int r = Serve(k);
      if (r != OK) return r;
      Queue(k);
      r = Choose(&k);
      if (r != OK) return r;
      if (k < 1) return OK;
    }
  }

 private:
  const OutputModes& Modes() const { return p_.modes; }
  InstancePlayState& State(int32_t k) { return (*p_.play)[k]; }
  Hdl<SequencePerformance> Line(int nseq) { return (*p_.currentparams)[nseq]; }
  int32_t& KeyOn(int c0, int key) { return (*p_.keyoncount)[c0][key]; }

  ReturnCode SendAt(int32_t d, int nseq, int status, int data1, int data2) {
    return SendThreeBytes(p_, static_cast<int64_t>(p_.origin) + d, nseq, status, data1, data2);
  }
  ReturnCode SendTwoBytes(int32_t d, int nseq, int status, int data) {
    const int32_t date = Saturated(static_cast<int64_t>(p_.origin) + d);
    Tcurr = date / Unit();
    MIDIEvent e{Tcurr, kTwoByteEvent, static_cast<uint8_t>(status), 0, static_cast<uint8_t>(DataByte(data))};
    return SendToDriver(date, nseq, &p_.laststatus, &e);
  }
  ReturnCode SendByte(int32_t d, int nseq, int byte) {
    const int32_t date = Saturated(static_cast<int64_t>(p_.origin) + d);
    Tcurr = date / Unit();
    p_.laststatus = 0;
    MIDIEvent e{Tcurr, kRawEvent, 0, 0, static_cast<uint8_t>(byte)};
    return SendToDriver(date, nseq, &p_.laststatus, &e);
  }

  int RecordByte(const Visit& v, int32_t i) const {
    switch (v.kind) {
      case Records::MIDICode: return std::clamp<int32_t>((*(*pp_MIDIcode)[v.j])[i].byte, 0, 255);
      case Records::SimpleNote: {
        static constexpr int kBytes[kSimpleNoteRecords] = {kNoteOn, -1, 127, kNoteOff, -1, 0};
        return kBytes[i] == -1 ? v.simplekey : kBytes[i];
      }
      default: return 0;
    }
  }

  // Who the instance is.
  int Prepare(int32_t k, Visit* v) {
    SoundObjectInstance& in = Instance(k);
    if (in.object == 0) return ABORT;
    v->k = k;
    v->outtime = in.object < 0;
    v->j = std::abs(static_cast<int32_t>(in.object));
    const int channel = ChannelConvert(in.channel);
    if (channel == ABORT) return ABORT;
    v->haschannel = channel > 0;
    v->c0 = channel > 0 ? channel - 1 : 0;
    v->nseq = in.nseq >= 0 && in.nseq < p_.maxconc ? in.nseq : 0;
    v->simple = v->j >= SIMPLENOTE;
    if (v->j >= Jvok) {
      v->strike = StrikeAgainDefault;
    } else {
      const int mode = Flag(p_StrikeAgain, v->j, -1);
      v->strike = mode == 1 ? 1 : mode == 0 ? 0 : StrikeAgainDefault;
    }
    SequencePerformance& sp = **Line(v->nseq);
    sp.transposition = in.transposition;
    sp.xpandkey = in.xpandkey;
    sp.xpandval = in.xpandval;
    sp.transposefirst = static_cast<int8_t>(in.transposefirst);
    v->kind = RecordsOf(v->j, Modes(), &v->n);
    if (v->simple) v->simplekey = GoodKey(v->j);
    v->mapping = v->simple || Flag(p_OkMap, v->j, 0) == 1;
    v->velocity = v->simple || Flag(p_OkVelocity, v->j, 0) == 1;
    v->discard = !v->simple && Flag(p_DiscardNoteOffs, v->j, 0) == 1;
    v->cyclic = State(k).periodstart >= 0;
    return OK;
  }

  // The current instance's start at its first visit, then its records due.
  int Serve(int32_t k) {
    Visit v;
    int r = Prepare(k, &v);
    if (r != OK) return r;
    if (!State(k).started) {
      r = ObjectStart(v);
      if (r != OK) return r;
    }
    return Emit(v);
  }

  // The instances by their next date, so that each choice costs the logarithm of
  // their number, not a scan: the earliest first, the lower index first among equal
  // dates, as a scan from instance 2 finds them. An instance has at most one live
  // entry, the one whose date queued_ holds and its state still gives; the
  // instance being served has none.
  struct Due {
    int32_t date, k;
  };
  struct Later {
    bool operator()(const Due& a, const Due& b) const { return a.date != b.date ? a.date > b.date : a.k > b.k; }
  };

  // Instance k takes its place by its next date (none once it is finished).
  void Queue(int32_t k) {
    const int32_t date = State(k).nextdate;
    if (Instance(k).object == 0 || date == Infpos || queued_[static_cast<std::size_t>(k)] == date) return;
    queued_[static_cast<std::size_t>(k)] = date;
    due_.push(Due{date, k});
  }
  // The earliest live entry, or null.
  const Due* Earliest() {
    while (!due_.empty()) {
      const Due& top = due_.top();
      if (queued_[static_cast<std::size_t>(top.k)] == top.date && State(top.k).nextdate == top.date) return &top;
      due_.pop();
    }
    return nullptr;
  }

  // Some control stream is being performed; most items have none, whose scans for
  // the earliest are spared.
  bool AnyControlActive() const {
    // The flags of the 16 channels lie side by side: read as words, at once.
    constexpr std::size_t kBytes = sizeof(ControlFlags) * kMIDIchannels;
    static_assert(kBytes % sizeof(uint64_t) == 0);
    std::array<uint64_t, kBytes / sizeof(uint64_t)> words;
    std::memcpy(words.data(), *p_.active, kBytes);
    uint64_t any = 0;
    for (const uint64_t w : words) any |= w;
    return any != 0;
  }

  // The earliest date of every source: the instances' next records (the served
  // instance's too) and the controls.
  int32_t PendingDate(int32_t served) {
    int32_t date = Infpos;
    if (const Due* d = Earliest()) date = d->date;
    if (served >= 2 && served <= p_.kmax && Instance(served).object != 0) date = std::min(date, State(served).nextdate);
    if (!AnyControlActive()) return date;
    for (int c = 0; c < kMIDIchannels; ++c)
      for (int i = 0; i < kStandardControls; ++i)
        if ((*p_.active)[c][i]) date = std::min(date, (*p_.controldate)[c][i]);
    return date;
  }

  // The object's start, at its start date.
  int ObjectStart(const Visit& v) {
    const int32_t start = Instance(v.k).starttime;
    const int32_t startunits = Saturated(static_cast<int64_t>(p_.origin) + start) / Unit();
    Tcurr = startunits;
    if (!Modes().pianoroll) {
      const int r = MyButton(2);
      if (r == 1) {
        p_.paused = true;
        const int go = InterruptSound();
        if (go != OK) return go;
      } else if (r != 0) {
        return r;
      } else {
        PleaseWait();
      }
    } else {
      PleaseWait();
    }
    State(v.k).started = 1;
    State(v.k).periodcount = 1;
    int r = OK;
    if (!v.outtime && (r = InitialControllers(v)) != OK) return r;
    pending_ = PendingDate(v.k);
    if (Modes().realtime) {
      r = CheckMIDIbytes(1);
      if (r != OK && r != RESUME) return r;
    }
    if ((r = CopyParameters(v)) != OK) return r;
    if ((r = ScriptsAndTags(v, startunits)) != OK) return r;
    if ((r = StartControls(v)) != OK) return r;
    if ((r = Switches(v)) != OK) return r;
    if ((r = DilationController(v)) != OK) return r;
    return TruncatedStart(v);
  }

  // The volume, panoramic, pitch bend, pressure and modulation that the object
  // starts with, where they differ from the channel's last values.
  ReturnCode InitialControllers(const Visit& v) {
    const SoundObjectInstance& in = Instance(v.k);
    const InstanceParameters& values = in.contparameters;
    if (values.values == nullptr || p_Oldvalue == nullptr || HandleCount(p_Oldvalue) <= v.c0) return OK;
    const int32_t n = std::min({values.number, HandleCount(values.values), kStandardControls});
    const int32_t d = in.starttime;
    const int c0 = v.c0;
    for (int p : {IVOLUME, IPANORAMIC, IPITCHBEND, IPRESSURE, IMODULATION}) {
      if (p >= n) continue;
      if (!Modes().csound && (*p_.active)[c0][p]) continue;
      const InstanceValue value = (*values.values)[p];
      double x = value.start;
      if ((p == IVOLUME || p == IPANORAMIC) && value.kcontrol >= 1 && value.kcontrol <= MAXPARAMCTRL &&
          ParamValue[value.kcontrol] != kNoParamValue)
        x = ParamValue[value.kcontrol];
      OldValue& old = (*p_Oldvalue)[c0];
      const bool silent = Modes().Silent();
      int r = OK;
      switch (p) {
        case IVOLUME: {
          const int m = DataByte(Truncated(x));
          if (!MayChange(IVOLUME, v.j) || m == old.volume) break;
          old.volume = static_cast<uint8_t>(m);
          ChangedVolume[c0] = 1;
          if (!silent) r = SendAt(d, v.nseq, kControl + c0, VolumeControl[c0 + 1], m);
          break;
        }
        case IPANORAMIC: {
          const int m = DataByte(Truncated(x));
          if (!MayChange(IPANORAMIC, v.j) || m == old.panoramic) break;
          old.panoramic = static_cast<uint8_t>(m);
          ChangedPanoramic[c0] = 1;
          if (!silent) r = SendAt(d, v.nseq, kControl + c0, PanoramicControl[c0 + 1], m);
          break;
        }
        case IPITCHBEND: {
          const int32_t m = std::clamp<int32_t>(Truncated(x), 0, 16383);
          if (m == old.pitchbend) break;
          old.pitchbend = m;
          ChangedPitchbend[c0] = 1;
          if (!silent) r = SendAt(d, v.nseq, kPitchbend + c0, m % 128, m / 128);
          break;
        }
        case IPRESSURE: {
          const int m = DataByte(Truncated(x));
          if (m == old.pressure) break;
          old.pressure = static_cast<uint8_t>(m);
          ChangedPressure[c0] = 1;
          if (!silent) r = SendTwoBytes(d, v.nseq, kPressure + c0, m);
          break;
        }
        case IMODULATION: {
          const int32_t m = std::clamp<int32_t>(Truncated(x), 0, 16383);
          if (m == old.modulation) break;
          old.modulation = m;
          ChangedModulation[c0] = 1;
          if (!silent) {
            r = SendAt(d, v.nseq, kControl + c0, 1, m / 128);
            if (r == OK) r = SendAt(d, v.nseq, kControl + c0, 33, m % 128);
          }
          break;
        }
        default: break;
      }
      if (r != OK) return r;
    }
    return OK;
  }

  // The object's continuous values become its line's parameters, which the
  // score writer reads.
  ReturnCode CopyParameters(const Visit& v) {
    const SoundObjectInstance& in = Instance(v.k);
    const InstanceParameters& values = in.contparameters;
    if (values.values == nullptr || values.number <= 0) return OK;
    const int32_t n = std::min(values.number, HandleCount(values.values));
    const int32_t start = Saturated(static_cast<int64_t>(p_.origin) + in.starttime);
    const int32_t dur = Saturated(static_cast<int64_t>(in.endtime) - in.starttime);
    for (int32_t i = 0; i < n; ++i) {
      const InstanceValue value = (*Instance(v.k).contparameters.values)[i];
      if (value.parameter < 0) continue;
      ParamPerformance* slot = ParamSlot(Line(v.nseq), value.parameter);
      if (slot == nullptr) return ABORT;
      *slot = ParamPerformance{value.start,  value.end,   static_cast<int16_t>(MayChange(value.parameter, v.j) ? 1 : 0),
                               value.mode,   value.imax,  value.coords,
                               start,        dur};
    }
    return OK;
  }

  Hdl<ObjectSpecs> SpecsOf(int32_t k) const {
    if (p_ObjectSpecs == nullptr || k >= HandleCount(p_ObjectSpecs)) return nullptr;
    return (*p_ObjectSpecs)[k];
  }

  // The script lines attached to the object, then its synchronisation tags.
  // The time they take is not counted against a script's timed wait, and the driver's
  // clock is put back on the object's start once they waited.
  ReturnCode ScriptsAndTags(const Visit& v, int32_t startunits) {
    p_.laststatus = 0;
    if (Modes().pianoroll) return OK;
    Hdl<ObjectSpecs> specs = SpecsOf(v.k);
    if (specs != nullptr && (*specs)->scriptlist != nullptr) {
      const uint32_t before = plat::TickCount();
      const uint32_t stamp = WhenItStarted;
      int r = ExecuteScriptList((*specs)->scriptlist);
      p_.laststatus = 0;
      if (r != OK && r != RESUME) return r;
      if (!Modes().csound && !Modes().midifile) {
        r = CheckMIDIbytes(1);
        if (r != OK && r != RESUME) return r;
      }
      AddWaitTime(plat::TickCount() - before);
      Tcurr = startunits;
      if (WhenItStarted != stamp && Modes().realtime) SetDriverTime(static_cast<uint32_t>(startunits));
    }
    // A script line asked the ticks to start again from this object.
    if (ResetTickInItemFlag && p_.withticks && !Modes().midifile) {
      ResetTickInItemFlag = 0;
      const int64_t from = std::max<int64_t>(static_cast<int64_t>(startunits) * Unit() - p_.origin, 0);
      if (ResetTicksInItem(from, &p_.ticks, p_.maxseq, &p_.laststatus, *p_.keyoncount) == ABORT) return ABORT;
    }
    if (Modes().midifile || !Modes().Sounding() || !Interactive) return OK;
    specs = SpecsOf(v.k);
    if (specs == nullptr || (*specs)->waitlist == nullptr) return OK;
    const uint32_t before = plat::TickCount();
    const int r = WaitForTags((*specs)->waitlist);
    if (r != OK && r != RESUME) return r;
    AddWaitTime(plat::TickCount() - before);
    Tcurr = startunits;
    SetDriverTime(static_cast<uint32_t>(startunits));
    return OK;
  }

  // The streams of the object's changing values.
  ReturnCode StartControls(const Visit& v) {
    if (Modes().Silent()) return OK;
    const SoundObjectInstance& in = Instance(v.k);
    if (in.contparameters.values == nullptr || in.contparameters.number <= 0) return OK;
    const int32_t n = std::min(in.contparameters.number, HandleCount(in.contparameters.values));
    LineControls& line = (*p_.control)[v.nseq];
    const int32_t records = std::max({n, line.number, kStandardControls});
    const int32_t had = HandleCount(line.param);
    if (had < records) {
      if (MySetHandleSize(&line.param, static_cast<Size>(records) * static_cast<Size>(sizeof(ContinuousControl))) != OK)
        return ABORT;
      for (int32_t i = had; i < records; ++i) (*line.param)[i] = ContinuousControl{0., 0., 0, 0, 0, -1, 0, 0, nullptr};
    }
    line.number = records;
    for (int32_t i = 0; i < n; ++i) {
      const SoundObjectInstance& now = Instance(v.k);
      const InstanceValue value = (*now.contparameters.values)[i];
      const int p = value.parameter;
      if (p < 0) continue;
      if (p >= kStandardControls || value.mode != 2 || !MayChange(p, v.j)) {
        // A Csound parameter may have an index beyond the streams: nothing of it is kept there.
        LineControls& held = (*p_.control)[v.nseq];
        if (p < std::min(held.number, HandleCount(held.param))) (*held.param)[p].ibm = -1;
        continue;
      }
      const int r = StartContinuousControl(p_.control, v.nseq, p, value, now.starttime, now.endtime, p_.origin,
                                           p_.maxconc, 0, 0, &p_.laststatus, p_.active, p_.controldate,
                                           p_.controlseq, p_Oldvalue);
      if (r != OK) return r;
      const int chan = value.channel - 1;
      if (chan >= 0 && chan < kMIDIchannels && (*p_.active)[chan][p] && (*p_.controlseq)[chan][p] == v.nseq)
        pending_ = std::min(pending_, (*p_.controldate)[chan][p]);
    }
    return OK;
  }

  // The controller switches 64 to 95 of every channel whose mask changes.
  ReturnCode Switches(const Visit& v) {
    if (Modes().pianoroll) return OK;
    const Hdl<ObjectSpecs> specs = SpecsOf(v.k);
    if (specs == nullptr || (*specs)->switches == nullptr || HandleCount((*specs)->switches) < kMIDIchannels)
      return OK;
    const int32_t d = Instance(v.k).starttime;
    for (int c = 0; c < kMIDIchannels; ++c) {
      const int32_t mask = (*(*SpecsOf(v.k))->switches)[c];
      if (mask == p_.switchmask[c]) continue;
      p_.switchmask[c] = mask;
      ChangedSwitch[c] = 1;
      if (Modes().csound) continue;
      for (int b = 0; b < kSwitches; ++b) {
        p_.laststatus = 0;
        const int r = SendAt(d, v.nseq, kControl + c, kFirstSwitch + b, (mask >> b) & 1 ? 127 : 0);
        if (r != OK) return r;
      }
    }
    return OK;
  }

  // The dilation ratio as a controller, log10(beta) * 32 + 64.
  ReturnCode DilationController(const Visit& v) {
    if (Modes().Silent() || !IsTerminalPrototype(v.j) || !Flag(p_AlphaCtrl, v.j, 0)) return OK;
    const int channel = Flag(p_AlphaCtrlChan, v.j, -1);
    if (channel > 16) return OK;
    const int nr = p_AlphaCtrlNr != nullptr && v.j < HandleCount(p_AlphaCtrlNr) ? (*p_AlphaCtrlNr)[v.j] : -1;
    // A prototype without a controller number (-1) has nothing to send it as.
    if (nr < 0 || nr > 127) return OK;
    const SoundObjectInstance& in = Instance(v.k);
    const double x = std::log10(in.beta) * 32. + 64.;
    const int value = x == x ? static_cast<int>(std::clamp(x, 0., 127.)) : 0;
    const int c = channel < 1 ? 1 : channel;
    return SendAt(in.starttime, v.nseq, kControl + c - 1, nr, value);
  }

  // An object that starts after its first records plays what they leave in
  // force (notes, controllers) at the date of its first record.
  ReturnCode TruncatedStart(const Visit& v) {
    const InstancePlayState& s = State(v.k);
    if (s.firstevent <= 0 || s.firstevent >= v.n || PlayFromInsertionPoint || v.kind != Records::MIDICode) return OK;
    const int32_t d = s.nextdate;
    const int32_t first = s.firstevent;
    for (int32_t i = 0; i < first;) {
      int32_t last = i;
      int64_t unused = 0;
      const int r = EmitMessage(v, i, d, 0., true, &last, &unused);
      if (r != OK) return r;
      i = last + 1;
    }
    return OK;
  }

  // The records due, up to the pending date; then the object's next date.
  int Emit(const Visit& v) {
    int32_t date = State(v.k).nextdate;
    while (State(v.k).curevent < v.n) {
      const int32_t end = Instance(v.k).endtime;
      if (date > end) date = end;
      if (date > pending_) break;
      bool chooseNext = false;
      const int r = EmitRecord(v, &date, &chooseNext);
      if (r != OK) return r;
      if (chooseNext) break;
    }
    InstancePlayState& s = State(v.k);
    if (s.curevent >= v.n) {
      s.nextdate = Infpos;
      return EndOfObject(v);
    }
    s.nextdate = std::min(Instance(v.k).endtime, date);
    return OK;
  }

  // The record curevent at *date, and the date of the next.
  ReturnCode EmitRecord(const Visit& v, int32_t* date, bool* chooseNext) {
    const int32_t i = State(v.k).curevent;
    const SoundObjectInstance& in = Instance(v.k);
    const int32_t d = *date;
    const double x = in.endtime > in.starttime
                         ? static_cast<float>(static_cast<double>(d - in.starttime) / (static_cast<double>(in.endtime) - in.starttime))
                         : 0.f;
    int32_t last = i;
    int64_t datatime = 0;
    if (v.kind == Records::ScoreLines) {
      const int r = CscoreWrite(0, kScoreLine, in.beta, Saturated(static_cast<int64_t>(p_.origin) + d), i, 0, 0, 0, 0,
                                v.j, v.nseq, p_.currentparams);
      if (r != OK) return ABORT;
    } else {
      const int r = EmitMessage(v, i, d, x, false, &last, &datatime);
      if (r != OK) return r;
    }
    *date = Saturated(d + datatime);
    NextRecord(v, i, last, date, chooseNext);
    return OK;
  }

  // On to the record after the message first..last, or back to the
  // start of a period.
  void NextRecord(const Visit& v, int32_t first, int32_t last, int32_t* date, bool* chooseNext) {
    InstancePlayState& s = State(v.k);
    const SoundObjectInstance& in = Instance(v.k);
    if (v.cyclic && first <= s.lastevent && last >= s.lastevent) {
      *date = Saturated(static_cast<int64_t>(*date) + Truncated(s.periodtail));
      ++s.periodcount;
      if (*date <= in.endtime && s.periodcount <= in.periods) {
        s.curevent = s.periodstart;
        return;
      }
      // The records after the period follow from the date reached, after the other sources.
      s.curevent = s.lastevent + 1;
      *chooseNext = true;
      return;
    }
    s.curevent = last + 1;
    if (s.curevent < v.n) *date = Saturated(static_cast<int64_t>(*date) + ScaledTime(v.kind, v.j, s.curevent, in.beta));
  }

  // One message from record i, at item date d and position x: *last gets its last
  // record, *datatime the times of its data records. In the pass of a truncated start
  // (catchup) only channel messages are sent.
  ReturnCode EmitMessage(const Visit& v, int32_t i, int32_t d, double x, bool catchup, int32_t* last, int64_t* datatime) {
    const double beta = Instance(v.k).beta;
    int status = RecordByte(v, i);
    if (v.simple) status = (i == 0 ? kNoteOn : kNoteOff) + v.c0;
    else if (ChannelEvent(status) && v.haschannel) status = (status & 0xF0) + v.c0;
    *last = i;
    if (ThreeByteEvent(status)) {
      // A message cut short by the end of the code is not sent.
      if (i + 2 >= v.n) {
        *last = v.n - 1;
        return OK;
      }
      *last = i + 2;
      *datatime = static_cast<int64_t>(ScaledTime(v.kind, v.j, i + 1, beta)) + ScaledTime(v.kind, v.j, i + 2, beta);
      const int data1 = RecordByte(v, i + 1), data2 = RecordByte(v, i + 2);
      const int kind = status & 0xF0;
      // Notes go on the message's channel: the instance's, or the code's own when the
      // instance names none (a simple note then plays on channel 1).
      const int chan = status & 0x0F;
      if (kind == kNoteOn && data2 > 0) return NoteOn(v, chan, data1, data2, d, x);
      if (kind == kNoteOn || kind == kNoteOff) return NoteOff(v, chan, data1, data2, d);
      if (Modes().Silent() || (catchup && !ChannelEvent(status))) return OK;
      return SendAt(d, v.nseq, status, data1, data2);
    }
    if (TwoByteEvent(status)) {
      if (i + 1 >= v.n) {
        *last = v.n - 1;
        return OK;
      }
      *last = i + 1;
      *datatime = ScaledTime(v.kind, v.j, i + 1, beta);
      if (Modes().Silent() || (catchup && !ChannelEvent(status))) return OK;
      return SendTwoBytes(d, v.nseq, status, RecordByte(v, i + 1));
    }
    if (Modes().Silent() || catchup || status == kTimingClock) return OK;
    return SendByte(d, v.nseq, status);
  }

  // A NoteOn on channel chan (0..15).
  ReturnCode NoteOn(const Visit& v, int chan, int key, int velocity, int32_t d, double x) {
    const SoundObjectInstance in = Instance(v.k);
    key = Transformed(key, in);
    const int before = ClampKey(key);
    if (v.mapping) key = MapThisKey(before, x, in.maptype, &in.map0, &in.map1);
    key = ClampKey(key);
    const bool sounding = KeyOn(chan, key) > 0;
    const bool play = !sounding || v.strike;
    if (sounding && v.strike && !Modes().Silent()) {
      const int r = SendAt(d, v.nseq, kNoteOn + chan, key, 0);
      if (r != OK) return r;
    }
    ++KeyOn(chan, key);
    if ((play || Modes().csound) && v.velocity) velocity = ClipVelocity(velocity, in.velocity, in.velcontrol, in.rndvel);
    // Every NoteOn counted on a mapped key is found again by its release, played or not.
    if (key != before && StoreMappedKey(before, key, v.k, chan, &p_.mappedkeys, &p_.mappedsize) != 1) return ABORT;
    if (Modes().csound) {
      const int r = CscoreWrite(v.strike, kNoteStart, in.beta, Saturated(static_cast<int64_t>(p_.origin) + d), 0, key,
                                velocity, chan, in.instrument, v.j, v.nseq, p_.currentparams);
      return r == OK ? OK : ABORT;
    }
    if (!play) return OK;
    if (Modes().pianoroll) {
      (*Line(v.nseq))->starttime[key] = d;
      return OK;
    }
    if (velocity > 0) p_.struck[chan][key] = 1;
    return SendAt(d, v.nseq, kNoteOn + chan, key, velocity);
  }

  // A NoteOff, or a NoteOn of velocity 0, on channel chan; what is sent is a
  // NoteOn of velocity 0.
  ReturnCode NoteOff(const Visit& v, int chan, int key, int velocity, int32_t d) {
    const SoundObjectInstance& in = Instance(v.k);
    key = ClampKey(Transformed(key, in));
    if (v.mapping) key = ClampKey(RetrieveMappedKey(key, v.k, chan, p_.mappedkeys, p_.mappedsize));
    const InstancePlayState& s = State(v.k);
    const bool lastPeriod = s.periodcount == in.periods;
    const bool discarded = v.discard && !lastPeriod;
    int32_t& count = KeyOn(chan, key);
    bool release;
    if (count == 0) {
      release = v.cyclic && v.discard && lastPeriod;
    } else {
      --count;
      release = count == 0 && !discarded;
    }
    if (Modes().csound) {
      if (discarded) return OK;
      const int r = CscoreWrite(v.strike, kNoteEnd, in.beta, Saturated(static_cast<int64_t>(p_.origin) + d), 0, key,
                                velocity, chan, in.instrument, v.j, v.nseq, p_.currentparams);
      return r == OK ? OK : ABORT;
    }
    if (!release) return OK;
    if (Modes().pianoroll) return DrawNote(v, chan, key, d);
    return SendAt(d, v.nseq, kNoteOn + chan, key, 0);
  }

  ReturnCode DrawNote(const Visit& v, int chan, int key, int32_t d) {
    const PianoRollFrame& f = p_.frame;
    const int r = DrawPianoNote(key, v.nseq, chan, d, p_.currentparams, f.left, f.top, kPianoKeyHeight, f.range.lowest,
                                f.range.highest, &p_.rect, &p_.drawinginterrupted);
    if (r != OK) return r;
    return p_.drawinginterrupted ? ENDREPEAT : OK;
  }

  // The object's records are exhausted.
  ReturnCode EndOfObject(const Visit& v) {
    ++p_.objectsdone;
    if ((Modes().midifile || Modes().csound) && p_.objectsdone % kProgressEvery == 0) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "%ld objects done out of %ld", static_cast<long>(v.k),
                    static_cast<long>(p_.kmax));
      FlashInfo(line);
    }
    if (Modes().Sounding() && !Modes().pianoroll) {
      const int r = ListenMIDI(0, 0, 0);
      if (r == ABORT || r == ENDREPEAT || r == QUIT) return r;
      if (r == AGAIN) {
        --p_.repetition;
        ShowMessage(1, wMessage, "Current item will be played again…"_mr);
      }
    }
    if (!Modes().pianoroll && !Modes().csound) {
      const int r = CheckMIDIbytes(1);
      if (r != OK && r != RESUME) return r;
    }
    return OK;
  }

  // The next source. Controls due are sent on the way; *k gets the instance
  // that comes next, 0 when none is left.
  int Choose(int32_t* k) {
    if (!Modes().pianoroll && Nbytes > p_.maxmidibytes / 5) {
      const int r = MyButton(1);
      if (r == 1) {
        p_.paused = true;
        const int go = InterruptSound();
        if (go != OK) return go;
      } else if (r != 0) {
        return r;
      }
    }
    for (;;) {
      int32_t best = 0, bestdate = Infpos;
      if (const Due* d = Earliest()) {
        best = d->k;
        bestdate = d->date;
      }
      int chan = -1, param = -1;
      int32_t controlDate = bestdate;
      if (AnyControlActive()) {
        for (int c = 0; c < kMIDIchannels; ++c)
          for (int i = 0; i < kStandardControls; ++i)
            if ((*p_.active)[c][i] && (*p_.controldate)[c][i] <= controlDate) {
              chan = c;
              param = i;
              controlDate = (*p_.controldate)[c][i];
            }
      }
      // A tick comes first only when it is strictly earlier than what else is pending.
      if (p_.withticks && (best != 0 || chan >= 0)) {
        const int64_t tick = NextTickInItem(p_.ticks);
        if (tick < controlDate) {
          if (InsertTickInItem(tick, &p_.ticks, p_.origin, p_.maxseq, &p_.laststatus, *p_.keyoncount) == ABORT)
            return ABORT;
          continue;
        }
      }
      if (chan >= 0) {
        const int r = SendControl(p_.control, p_.origin, chan, param, p_.maxconc, Modes().csound, Modes().pianoroll,
                                  &p_.laststatus, p_.active, p_.controldate, p_.controlseq, p_Oldvalue);
        // A stream that can't be sent stops the performance as a failure, not as its end.
        if (r != OK) return r;
        continue;
      }
      // The chosen instance leaves the queue while it is served.
      if (best != 0) {
        due_.pop();
        queued_[static_cast<std::size_t>(best)] = Infpos;
      }
      *k = best;
      pending_ = bestdate;
      return OK;
    }
  }

  PerformanceState& p_;
  int32_t pending_ = Infpos;   // the earliest date of every source
  std::priority_queue<Due, std::vector<Due>, Later> due_;
  std::vector<int32_t> queued_;   // per instance: the date of its live entry, Infpos none
};

}  // namespace

ReturnCode SendThreeBytes(PerformanceState& p, int64_t ms, int nseq, int status, int data1, int data2) {
  const int32_t date = Saturated(ms);
  Tcurr = date / Unit();
  MIDIEvent e{Tcurr, kThreeByteEvent, static_cast<uint8_t>(std::clamp(status, 0, 255)),
              static_cast<uint8_t>(DataByte(data1)), static_cast<uint8_t>(DataByte(data2))};
  return SendToDriver(date, nseq, &p.laststatus, &e);
}

void PreparePlayStates(PerformanceState& p) {
  p.firstinstance = 0;
  p.firstdate = 0;
  for (int32_t k = 2; k <= p.kmax; ++k) {
    InstancePlayState& s = (*p.play)[k];
    s = InstancePlayState{0, 0, -1, -1, 0., 1, 0, Infpos, 0};
    SoundObjectInstance& in = Instance(k);
    if (in.object == 0) continue;
    const int32_t j = std::abs(static_cast<int32_t>(in.object));
    if (in.periods <= 1 && in.beta != in.alpha) in.beta = in.alpha;
    const double beta = in.beta;
    int32_t n = 0;
    const Records kind = RecordsOf(j, p.modes, &n);
    int32_t preroll = 0;
    bool cyclic = false;
    double before = 0., length = 0.;
    if (kind != Records::SimpleNote) {
      s.lastevent = n - 1;
      preroll = PreRoll(j, beta);
      length = IsPrototypeSlot(j) && p_Dur != nullptr && j < HandleCount(p_Dur) ? beta * (*p_Dur)[j] : 0.;
      double period = 0.;
      cyclic = in.alpha > 1. && IsPrototypeSlot(j) && GetPeriod(j, beta, &period, &before) == 1;
    }
    s.offset = -preroll;
    int32_t playfrom = in.TrBeg >= 3 ? in.TrBeg : -preroll;
    if (k == 2 && PlayFromInsertionPoint && IsPrototypeSlot(iProto) && p_Tpict != nullptr &&
        iProto < HandleCount(p_Tpict)) {
      const int32_t insert = (*p_Tpict)[iProto];
      if (insert < in.endtime && insert > static_cast<int64_t>(in.starttime) - preroll)
        playfrom = Saturated(static_cast<int64_t>(insert) - in.starttime);
    }
    if ((kind == Records::MIDICode || kind == Records::ScoreLines) && j >= 2 && j < SIMPLENOTE) {
      int32_t date = -preroll;
      bool found = false;
      for (int32_t i = 0; i < n; ++i) {
        date = Saturated(static_cast<int64_t>(date) + ScaledTime(kind, j, i, beta));
        if (!found && date >= playfrom) {
          s.firstevent = i;
          s.offset = Saturated(static_cast<int64_t>(date) - playfrom - preroll);
          found = true;
          if (!cyclic) break;
        }
        if (!cyclic) continue;
        if (s.periodstart < 0 && date >= before) {
          s.periodstart = i;
          s.periodtail = date - before;
        }
        if (s.periodstart >= 0 && (i == n - 1 || date > length)) {
          // The message of that record is taken in whole.
          while (i + 1 < n && RecordTime(kind, j, i + 1) == 0) ++i;
          s.lastevent = i;
          s.periodtail += length - date;
          break;
        }
      }
      // Every record lies before the play-from date: nothing is left to play.
      if (!found) {
        s.firstevent = n;
        s.offset = 0;
      }
      if (s.periodstart < 0) s.lastevent = n - 1;
    }
    const int32_t date = Saturated(static_cast<int64_t>(in.starttime) - preroll);
    if (p.firstinstance == 0 || date < p.firstdate) {
      p.firstinstance = k;
      p.firstdate = date;
    }
  }
}

void ResetPlayStates(PerformanceState& p) {
  for (int32_t k = 2; k <= p.kmax; ++k) {
    InstancePlayState& s = (*p.play)[k];
    s.curevent = s.firstevent;
    s.started = 0;
    s.periodcount = 1;
    const SoundObjectInstance& in = Instance(k);
    s.nextdate = in.object != 0 ? Saturated(static_cast<int64_t>(in.starttime) + s.offset) : Infpos;
  }
}

int WalkInstances(PerformanceState& p) {
  Walker walker(p);
  return walker.Run();
}
