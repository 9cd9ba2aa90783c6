#include "midi/tick_cycles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/input_transposition.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/midi_event.h"
#include "midi/midi_output.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/stream_capture.h"

int HideTicks;
int TickCapture;
int TickCaptureStarted;
int ResetTickInItemFlag;
int iTick = -1, jTick = -1;

int32_t TickPosition[NTICKCYCLES];
int64_t NextTickDate[NTICKCYCLES];
int64_t PosGrandCycle[NTICKCYCLES];
int64_t LastCommonDate[NTICKCYCLES];
int64_t GrandCycle[NTICKCYCLES];
int64_t GrandPeriod;
int64_t BeatGrandCycle, BeatPosGrandCycle, NextBeatDate, LastCommonBeatDate;

namespace {
int64_t TickCaptureStart;   // ms of the driver clock at which the captured cycle begins
}  // namespace

namespace {

constexpr int64_t kAhead = 500;          // ms between the send of a tick and its sound
constexpr int64_t kLate = 3;             // ms past its date at which a tick or beat is due
constexpr int64_t kLongWait = 2000;      // ms left that the wait for the last ticks shows
constexpr int32_t kCaptureBlock = 200;   // records given to an empty capture stream
constexpr int kClosingByte = 248;        // the record that closes a captured cycle
constexpr double kLargestDate = 4611686018427387904.;   // 2^62 ms: far beyond any clock

int Unit() { return std::max<int32_t>(Time_res, 1); }

int64_t Now() { return static_cast<int64_t>(GetDriverTime()) * Unit(); }

int64_t ClampedDate(double x) {
  if (!(x == x) || x < 0.) return 0;
  return x > kLargestDate ? static_cast<int64_t>(kLargestDate) : static_cast<int64_t>(x);
}

// The tick period of cycle i in ms (0 without a clock).
double TickPeriod(int i) {
  if (Pclock < 1. || Qclock <= 0. || Ptick[i] < 1) return 0.;
  return Pclock * 1000. * Qtick[i] / (Qclock * Ptick[i]);
}

bool IsOn(int i, int j) { return i >= 0 && i < NTICKCYCLES && j >= 0 && j < MAXTICKBEATS && (ThisTick[i][j] & 1) != 0; }

// A cycle's length, kept within the cells a cycle has.
int32_t Length(int i) { return std::clamp<int32_t>(TickCycle[i], 1, MAXTICKBEATS); }

// A message at ms of the driver clock, in the driver's 32-bit range.
ReturnCode SendNote(int64_t ms, int nseq, int status, int key, int velocity) {
  const int32_t date = static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
  MIDIEvent e{date / Unit(), kThreeByteEvent, static_cast<uint8_t>(status), static_cast<uint8_t>(key & 0x7F),
              static_cast<uint8_t>(velocity & 0x7F)};
  int last = 0;
  return SendToDriver(date, nseq, &last, &e);
}

// The beat's mark while notes are typed from the MIDI keyboard.
void MarkBeat() {
  if (!FoundNote || !ReadKeyBoardOn || Jcontrol != -1) return;
  const int w = LastEditWindow;
  if (IsWindowIndex(w) && Editable[w]) PrintBehind(w, EmptyBeat ? "_." : ".");
  EmptyBeat = 1;
  TickDone = 1;
}

// The beats that passed, and the next beat date. true when one passed.
bool StepBeats(int64_t now) {
  if (now - NextBeatDate <= kLate) return false;
  const int64_t n = static_cast<int64_t>(std::floor((now - NextBeatDate) * Qclock / Pclock / 1000.)) + 1;
  MarkBeat();
  const int64_t cycle = std::max<int64_t>(BeatGrandCycle, 1);
  if (BeatPosGrandCycle == 0 || BeatPosGrandCycle % cycle != 0) {
    BeatPosGrandCycle += n;
    NextBeatDate = LastCommonBeatDate + kAhead +
                   ClampedDate(static_cast<double>(GrandPeriod) * BeatPosGrandCycle / cycle);
  } else {
    LastCommonBeatDate += (BeatPosGrandCycle / cycle) * GrandPeriod;
    BeatPosGrandCycle = 1;
    NextBeatDate = LastCommonBeatDate + kAhead + GrandPeriod / cycle;
  }
  return true;
}

// Cycle i's tick, when it is due: sent 500 ms ahead, and the date of the next one.
ReturnCode StepCycle(int i) {
  const int64_t now = Now();
  if (now - NextTickDate[i] <= kLate) return OK;
  const double period = TickPeriod(i);
  if (period <= 0.) return OK;
  const int64_t late = static_cast<int64_t>(std::floor((now - NextTickDate[i]) / period));
  const int32_t length = Length(i);
  const int32_t cell = static_cast<int32_t>((late + TickPosition[i]) % length);
  const int64_t due = NextTickDate[i] + ClampedDate(late * period);
  if (!MuteTick[i] && IsOn(i, cell)) {
    int velocity = TickVelocity[i], channel = TickChannel[i], key = TickKey[i];
    FindTickValues(ThisTick[i][cell], &velocity, &channel, &key);
    const int status = 0x8F + std::clamp(channel, 1, 16);
    if (SendNote(due + kAhead, i, status, key, velocity) != OK) return ABORT;
    if (SendNote(due + kAhead + std::max<int32_t>(TickDuration[i], 0), i, status, key, 0) != OK) return ABORT;
  }
  TickPosition[i] = (cell + 1) % length;
  const int64_t cycle = std::max<int64_t>(GrandCycle[i], 1);
  if (PosGrandCycle[i] == 0 || PosGrandCycle[i] % cycle != 0) {
    PosGrandCycle[i] += late + 1;
    NextTickDate[i] = LastCommonDate[i] + ClampedDate(static_cast<double>(GrandPeriod) * PosGrandCycle[i] / cycle);
  } else {
    LastCommonDate[i] += (PosGrandCycle[i] / cycle) * GrandPeriod;
    PosGrandCycle[i] = 1;
    NextTickDate[i] = LastCommonDate[i] + GrandPeriod / cycle;
  }
  return OK;
}

// The end of a tick capture at a beat where every cycle ends together. STOP.
ReturnCode EndCapture() {
  TickCaptureStarted = TickCapture = PlayTicks = 0;
  ResetTickFlag = 1;
  if (Stream.i > 0 && Stream.code != nullptr) {
    if (Stream.i >= HandleCount(Stream.code)) {
      Hdl<MIDIcode> grown = IncreaseSpace(Stream.code);
      if (grown != nullptr) Stream.code = grown;
    }
    if (Stream.i < HandleCount(Stream.code)) (*Stream.code)[Stream.i++] = MIDIcode{Stream.cycle, kClosingByte, 0};
    Stream.imax = Stream.i;
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "A cycle of %ld ms has been captured and may be pasted to a sound-object prototype",
                  static_cast<long>(Stream.cycle));
    Alert1(line);
  } else {
    Alert1("No events were captured…"_mr);
  }
  Stream.pclock = static_cast<int32_t>(std::floor(Pclock));
  Stream.qclock = static_cast<int32_t>(std::floor(Qclock));
  SetPrototypePage1(iProto);
  return STOP;
}

// The busy tasks during which no tick plays on its own.
bool Busy() { return SoundOn || ComputeOn || PlaySelectionOn || LoadOn || InitOn; }

// The least common multiple of n values, exact: 0 when it passes 32 bits or a value is 0.
uint32_t Lcm(const uint32_t* v, int n) {
  uint64_t l = 1;
  for (int i = 0; i < n; ++i) {
    if (v[i] == 0) return 0;
    l = l / std::gcd<uint64_t>(l, v[i]) * v[i];
    if (l > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(l);
}

// The cycle whose value in table is the largest.
int Largest(const int32_t* table) {
  int best = 0;
  for (int i = 1; i < NTICKCYCLES; ++i)
    if (table[i] > table[best]) best = i;
  return best;
}

}  // namespace

ReturnCode TickCommonPeriod(int* p_cycle, bool* p_onQ) {
  uint32_t p[NTICKCYCLES], q[NTICKCYCLES];
  for (int i = 0; i < NTICKCYCLES; ++i) {
    p[i] = static_cast<uint32_t>(std::max<int32_t>(Ptick[i], 0));
    q[i] = static_cast<uint32_t>(std::max<int32_t>(Qtick[i], 0));
  }
  const uint32_t a = Lcm(p, NTICKCYCLES);
  if (a == 0) {
    *p_cycle = Largest(Ptick);
    *p_onQ = false;
    return 0;
  }
  uint32_t periods[NTICKCYCLES];
  for (int i = 0; i < NTICKCYCLES; ++i) {
    const uint64_t pi = static_cast<uint64_t>(a / p[i]) * q[i];
    periods[i] = pi > UINT32_MAX ? 0 : static_cast<uint32_t>(pi);
  }
  const uint32_t b = std::find(periods, periods + NTICKCYCLES, 0u) != periods + NTICKCYCLES ? 0 : Lcm(periods, NTICKCYCLES);
  if (b == 0) {
    *p_cycle = Largest(Qtick);
    *p_onQ = true;
    return 0;
  }
  uint32_t g = std::gcd(b, a);
  if (g == 0) g = 1;
  BeatGrandCycle = b / g;
  if (Qclock > 0.) {
    GrandPeriod = ClampedDate(std::floor(Pclock * 1000. * static_cast<double>(BeatGrandCycle) / Qclock));
    for (int i = 0; i < NTICKCYCLES; ++i) GrandCycle[i] = static_cast<int64_t>(b / periods[i]) * (a / g);
  }
  return OK;
}

ReturnCode ResetTicks(int force, int now, int64_t date_ms, int pos) {
  if (!IsMidiDriverOn()) return OK;
  if (!force && (!TickThere || !PlayTicks || LoadOn || InitOn || !OutMIDI)) return OK;
  if (now) date_ms = Now();
  NextBeatDate = date_ms + kAhead;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    const int32_t length = Length(i);
    TickPosition[i] = ((pos % length) + length) % length;
    NextTickDate[i] = LastCommonDate[i] = date_ms;
    PosGrandCycle[i] = 0;
  }
  LastCommonBeatDate = date_ms;
  BeatPosGrandCycle = 0;
  // A capture asked for starts with the cycles: their first ticks are its first events.
  if (TickCapture) {
    TickCaptureStarted = 1;
    TickCaptureStart = date_ms;
  }
  EmptyBeat = 1;
  TickDone = 0;
  ResetTickFlag = 0;
  return OK;
}

ReturnCode FindTickValues(int32_t cell, int* velocity, int* channel, int* key) {
  if (cell <= 1) return OK;
  const int32_t v = cell >> 1;
  *velocity = v & 0x7F;
  *channel = ((v >> 7) & 0x7F) + 1;
  *key = (v >> 14) & 0x7F;
  // A cell of another version may name a channel beyond 16: it plays on 16.
  if (*channel > 16) *channel = 16;
  return OK;
}

ReturnCode PlayTick(int typing) {
  static bool playing = false;
  if (playing || !IsMidiDriverOn() || !TickThere) return OK;
  if (!PlayTicks || Busy() || !OutMIDI) return OK;
  if (Pclock < 1.) {
    PlayTicks = 0;
    ResetTickFlag = 1;
    Alert1("Can't play ticks because there is no clock");
    QMActivateWindow(-10, wMetronom);
    return OK;
  }
  playing = true;
  if (ResetTickFlag) ResetTicks(0, 1, 0, 0);
  int64_t now = Now();
  if (typing && 3 * static_cast<int64_t>(Quantization) < now) now += 3 * static_cast<int64_t>(Quantization);
  StepBeats(now);
  ReturnCode r = OK;
  for (int i = 0; i < NTICKCYCLES && r == OK; ++i) r = StepCycle(i);
  playing = false;
  if (r != OK) return r;
  // The capture ends once every tick of its cycle was sent, none of the next.
  if (TickCapture && TickCaptureStarted) {
    bool done = true;
    for (int i = 0; i < NTICKCYCLES; ++i)
      if (NextTickDate[i] < TickCaptureStart + Stream.cycle) done = false;
    if (done) return EndCapture();
  }
  return OK;
}

ReturnCode WaitForLastTicks() {
  if (!OutMIDI || !PlayTicks || !TickThere || !IsMidiDriverOn()) return OK;
  if (PlaySelectionOn || ComputeOn || LoadOn || SoundOn || Nbytes <= 0) return OK;
  int64_t end = 0;
  for (int i = 0; i < NTICKCYCLES; ++i)
    end = std::max(end, NextTickDate[i] + std::max<int32_t>(TickDuration[i], 0) + kAhead);
  int64_t shown = -1;
  while (Now() < end && !plat::Button()) {
    const int64_t left = end - Now();
    if (left > kLongWait && left / 1000 != shown) {
      shown = left / 1000;
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Playing ticks still in queue. (%ld seconds) Click to cancel",
                    static_cast<long>(shown));
      ShowMessage(0, wMessage, line);
    }
    WaitABit(Unit());
  }
  if (shown >= 0) HideMessageWindow();
  ResetTickFlag = 1;
  return OK;
}

ReturnCode CaptureTicks() {
  if (!IsMidiDriverOn() || SoundOn || ComputeOn || PlaySelectionOn || LoadOn || InitOn || ItemCapture || !OutMIDI)
    return OK;
  const int saved = PlayTicks;
  PlayTicks = 0;
  const auto done = [saved](ReturnCode r) {
    PlayTicks = saved;
    return r;
  };
  if (Pclock < 1.) {
    Alert1("Tick cycle cannot be captured because there is no clock");
    TellFailure("Tick cycle cannot be captured because there is no clock");
    QMActivateWindow(-10, wMetronom);
    return done(0);
  }
  if (!TickThere) {
    Alert1("Tick cycle cannot be captured because no tick is active");
    TellFailure("Tick cycle cannot be captured because no tick is active");
    return done(0);
  }
  if (Answer("Capture tick cycle as a MIDI stream and paste it later to a sound-object prototype", 'Y') != YES)
    return done(0);
  if (Stream.imax > 0 &&
      Answer("Tick capture will delete previously captured stream of MIDI codes. Proceed anyway", 'N') != YES)
    return done(0);
  if (Stream.code == nullptr) {
    Stream.code = GiveSpaceFor<MIDIcode>(kCaptureBlock);
    if (Stream.code == nullptr) return done(ABORT);
  }
  // One cycle of every cycle's cells: its length in 1/a beats, a the LCM of the Ptick.
  uint32_t p[NTICKCYCLES], c[NTICKCYCLES];
  for (int i = 0; i < NTICKCYCLES; ++i) p[i] = static_cast<uint32_t>(std::max<int32_t>(Ptick[i], 0));
  const uint32_t a = Lcm(p, NTICKCYCLES);
  bool fits = a != 0;
  for (int i = 0; fits && i < NTICKCYCLES; ++i) {
    const uint64_t ci = static_cast<uint64_t>(a / p[i]) * static_cast<uint32_t>(std::max<int32_t>(Qtick[i], 0)) *
                        static_cast<uint32_t>(Length(i));
    fits = ci > 0 && ci <= UINT32_MAX;
    c[i] = fits ? static_cast<uint32_t>(ci) : 0;
  }
  const uint32_t b = fits ? Lcm(c, NTICKCYCLES) : 0;
  const double ms = b == 0 ? 0. : b * std::floor(Pclock) * 1000. / std::max(std::floor(Qclock), 1.) / a;
  if (b == 0 || ms > INT32_MAX) {
    const int culprit = Largest(Qtick);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Combination of cycles is too complex. You should reduce ‘%ld’"_mr,
                  static_cast<long>(Qtick[culprit]));
    Alert1(line);
    TellFailure(line);
    SelectField(nullptr, wTimeBase, 180 + 5 * culprit, 1);
    return done(0);
  }
  Stream.cycle = static_cast<int32_t>(ms);
  ResetTickFlag = 1;
  PlayTicks = 1;
  TickCapture = 1;
  TickCaptureStarted = 0;
  Stream.i = Stream.imax = 0;
  Stream.cyclic = 1;
  // The capture starts with the cycles and lasts one cycle: past three cycles and the
  // ticks' lead, nothing is coming and it is given up.
  const int64_t giveUp = Now() + 3 * static_cast<int64_t>(Stream.cycle) + 4 * kAhead;
  for (;;) {
    if (plat::Button() || Now() > giveUp) {
      TickCapture = TickCaptureStarted = 0;
      Stream.i = Stream.imax = 0;
      Alert1("Capture aborted");
      return done(OK);
    }
    const ReturnCode r = DoSystem();
    if (r == STOP) return done(STOP);
    if (r != OK || !TickCapture) {
      TickCapture = TickCaptureStarted = 0;
      return done(r == OK ? OK : r);
    }
    WaitABit(Unit());
  }
}

ReturnCode WaitPlayingTicks(int32_t ms) {
  if (!PlayTicks || ms <= 0) return WaitABit(ms);
  const int64_t end = Now() + ms;
  for (int64_t left = ms; left > 0; left = end - Now()) {
    const ReturnCode r = DoSystem();
    if (r != OK) return r;
    WaitABit(static_cast<int32_t>(std::min<int64_t>(left, Unit())));
  }
  return OK;
}

void InitTickGlobals() {
  HideTicks = 0;
  PlayTicks = 0;
  ResetTickFlag = 1;
  TickCapture = TickCaptureStarted = 0;
  ResetTickInItemFlag = 0;
  iTick = jTick = -1;
  GrandPeriod = 4000;
  BeatGrandCycle = 1;
  BeatPosGrandCycle = NextBeatDate = LastCommonBeatDate = 0;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    TickPosition[i] = 0;
    NextTickDate[i] = PosGrandCycle[i] = LastCommonDate[i] = 0;
    GrandCycle[i] = 1;
  }
}
