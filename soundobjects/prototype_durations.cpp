/*
 * Moves prototype dates between delays (each counted from the date before) and dates from the
 * object's start, and derives durations and periods from them. DatesOf gives MIDI records and
 * score lines one view, ToPoint and ToDelays do the arithmetic on it, and DurationToPoint and
 * PointToDuration guard that with PointMIDI and PointCsound. There is one flag for a kind of date,
 * not one for a prototype, so a prototype taken to point form must be taken back before another is
 * converted. SetPrototypeDuration follows that order and stores p_Dur, which the functions after
 * it read.
 */
#include "soundobjects/prototype_durations.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/messages.h"
#include "grammar/terminals.h"
#include "midi/midi_driver.h"
#include "soundobjects/prototype_editor.h"

namespace {

// The limits are 32-bit values held in 64 bits, so that sums and differences are compared before
// they are narrowed.
constexpr int64_t kMinDate = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxDate = std::numeric_limits<int32_t>::max();

bool InDateRange(int64_t d) { return d >= kMinDate && d <= kMaxDate; }

int32_t ClampToDate(int64_t d) { return static_cast<int32_t>(std::clamp(d, kMinDate, kMaxDate)); }

// The dates of one kind of slot j: the MIDI records' time fields, or the score
// lines' start dates, as many as both the count and the handle allow.
struct Dates {
  MIDIcode* codes = nullptr;   // the MIDI records, or
  int32_t* times = nullptr;    // the score lines' start dates
  // Zero is also DatesOf's answer for a bad index or a null handle, which the conversions treat as
  // nothing to convert.
  int32_t count = 0;

  int32_t& operator[](int32_t i) const { return codes != nullptr ? codes[i].time : times[i]; }
};

// The score dates win when both kinds are given, as they do in the callers' choice of flag.
Dates DatesOf(Hdl<Hdl<MIDIcode>> midicodes, Hdl<Hdl<int32_t>> csoundtimes, Hdl<int32_t> sizes, int32_t j) {
  Dates d;
  if (sizes == nullptr || j < 0 || j >= HandleCount(sizes)) return d;
  const int32_t size = (*sizes)[j];
  if (size <= 0) return d;
  if (csoundtimes != nullptr) {
    if (j >= HandleCount(csoundtimes) || (*csoundtimes)[j] == nullptr) return d;
    d.times = *(*csoundtimes)[j];
    d.count = std::min(size, HandleCount((*csoundtimes)[j]));
  } else if (midicodes != nullptr) {
    if (j >= HandleCount(midicodes) || (*midicodes)[j] == nullptr) return d;
    d.codes = *(*midicodes)[j];
    d.count = std::min(size, HandleCount((*midicodes)[j]));
  }
  return d;
}

// Delays become dates by a running sum; refused (nothing changed) when a date
// would not fit its field.
bool ToPoint(const Dates& d) {
  // A trial run in 64 bits comes first, so that a refusal leaves the dates untouched. Delays 100,
  // 50, 200 become dates 100, 150, 350.
  int64_t sum = 0;
  for (int32_t i = 0; i < d.count; ++i) {
    sum += d[i];
    if (!InDateRange(sum)) return false;
  }
  // Upwards, because d[i - 1] must already be a date when it is added.
  for (int32_t i = 1; i < d.count; ++i) d[i] += d[i - 1];
  return true;
}

bool ToDelays(const Dates& d) {
  for (int32_t i = 1; i < d.count; ++i)
    if (!InDateRange(static_cast<int64_t>(d[i]) - d[i - 1])) return false;
  // Downwards, because d[i - 1] must still be a date: 350 - 150 gives 200, then 150 - 100 gives
  // 50. Going upwards would subtract the new 50 from 350.
  for (int32_t i = d.count - 1; i >= 1; --i) d[i] -= d[i - 1];
  return true;
}

// Without Beta these failures are silent, and only the return value tells of them.
void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

int ToMIDIPoint(int32_t j) { return DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, j); }
int ToMIDIDelays(int32_t j) { return PointToDuration(pp_MIDIcode, nullptr, p_MIDIsize, j); }
int ToScorePoint(int32_t j) { return DurationToPoint(nullptr, pp_CsoundTime, p_CsoundSize, j); }
int ToScoreDelays(int32_t j) { return PointToDuration(nullptr, pp_CsoundTime, p_CsoundSize, j); }

}  // namespace

int DurationToPoint(Hdl<Hdl<MIDIcode>> midicodes, Hdl<Hdl<int32_t>> csoundtimes, Hdl<int32_t> sizes, int32_t j) {
  if (csoundtimes == nullptr && midicodes == nullptr) return 1;
  const bool score = csoundtimes != nullptr;
  const Dates d = DatesOf(midicodes, csoundtimes, sizes, j);
  int& flag = score ? PointCsound : PointMIDI;
  if (flag) {
    if (d.count == 0) return 1;
    Diagnose(score ? "Err. DurationToPoint(). Point mode in Csound" : "Err. DurationToPoint(). Point mode in MIDI");
    return 0;
  }
  if (!ToPoint(d)) {
    Diagnose("Err. DurationToPoint(). date overflow");
    return 0;
  }
  // Set for an empty prototype too, so that the matching PointToDuration finds the flag it
  // expects.
  flag = 1;
  return 1;
}

int PointToDuration(Hdl<Hdl<MIDIcode>> midicodes, Hdl<Hdl<int32_t>> csoundtimes, Hdl<int32_t> sizes, int32_t j) {
  if (csoundtimes == nullptr && midicodes == nullptr) return 1;
  const bool score = csoundtimes != nullptr;
  const Dates d = DatesOf(midicodes, csoundtimes, sizes, j);
  int& flag = score ? PointCsound : PointMIDI;
  if (!flag) {
    if (d.count == 0) return 1;
    Diagnose(score ? "Err. PointToDuration(). Not point mode in Csound"
                   : "Err. PointToDuration(). Not point mode in MIDI");
    return 0;
  }
  if (!ToDelays(d)) {
    Diagnose("Err. PointToDuration(). date overflow");
    return 0;
  }
  flag = 0;
  return 1;
}

ReturnCode SetPrototypeDuration(int32_t j, int* lengthening) {
  int unused = 0;
  if (lengthening == nullptr) lengthening = &unused;
  *lengthening = 0;
  if (!IsPrototypeSlot(j)) {
    Diagnose("Err. SetPrototypeDuration()");
    return ABORT;
  }
  // A failed change of form leaves the prototype as it was: its duration, and its
  // MIDI code back in delta form, so that no date is ever saved in the wrong form.
  const int32_t before = (*p_Dur)[j];
  (*p_Dur)[j] = 0;
  if (!ToMIDIPoint(j)) {
    (*p_Dur)[j] = before;
    return ABORT;
  }
  const int64_t preroll = (*p_PreRoll)[j];
  const int64_t postroll = (*p_PostRoll)[j];
  const int32_t records = UsableMIDIsize(j);
  const bool hasMIDI = records > 0;
  int64_t duration = 0;
  if (hasMIDI) {
    const int64_t last = (*(*pp_MIDIcode)[j])[records - 1].time;
    const int64_t d = last - preroll + postroll;
    // With a last date of 1000, a pre-roll of 100 and a post-roll of 50 the duration is 950. A
    // last date of 3 or less, or a negative result, counts as null.
    if (last > 3 && d >= 0) duration = d;
  }
  const int32_t lines = UsableCsoundSize(j);
  if (lines > 0) {
    if (!ToScorePoint(j)) {
      // The MIDI code is already in point form here, so it has to go back to delays before
      // leaving.
      ToMIDIDelays(j);
      (*p_Dur)[j] = before;
      return ABORT;
    }
    // Every line is examined, since an early long note may end after the last one starts.
    double end = 0.;
    for (int32_t i = 0; i < lines; ++i)
      end = std::max(end, (*(*pp_CsoundTime)[j])[i] + (*(*pp_CsoundScore)[j])[i].duration);
    end = end > 3. ? end - static_cast<double>(preroll) + static_cast<double>(postroll) : 0.;
    const double longer = end - static_cast<double>(duration);
    // Clamped first, because casting a double outside the range of int is undefined.
    const auto ms = [](double x) { return static_cast<int>(std::clamp(x, -2147483647., 2147483647.)); };
    // MIDI code of 950 ms and a score of 1200 give a lengthening of 250 and leave the duration at
    // 950; without MIDI code the duration becomes 1200.
    if (longer > Time_res) {
      if (hasMIDI) *lengthening = ms(longer);
      else duration = static_cast<int64_t>(std::min(end, static_cast<double>(kMaxDate)));
    }
    if (static_cast<double>(duration) - end > Time_res && hasMIDI)
      *lengthening = ms(end - static_cast<double>(duration));
    if (!ToScoreDelays(j)) {
      ToMIDIDelays(j);
      (*p_Dur)[j] = before;
      return ABORT;
    }
  }
  if (!ToMIDIDelays(j)) {
    (*p_Dur)[j] = before;
    return ABORT;
  }
  (*p_Dur)[j] = ClampToDate(duration);
  // Page 5 reads p_Dur, so it is refreshed only once the new value is stored.
  SetPrototypePage5(j);
  return OK;
}

int GetPeriod(int32_t j, double alpha, double* period, double* beforeperiod) {
  *period = *beforeperiod = 0.;
  if (j < 0 || j >= Jvok || !IsPrototypeSlot(j) || (*p_PeriodMode)[j] == kNoPeriod) return 0;
  const double x = static_cast<double>((*p_Dur)[j]) * alpha;
  if (x < 3.) return 0;
  // Only a percentage follows the dilation. For 1000 ms and alpha 2, 25 percent gives 500 before a
  // period of 1500, while 250 ms stays 250 before a period of 1750.
  const double before = (*p_PeriodMode)[j] == kModeMs ? static_cast<double>((*p_BeforePeriod)[j])
                                                      : static_cast<double>((*p_BeforePeriod)[j]) * x / 100.;
  double rest = x - before;
  if (rest < 0.) {
    Diagnose("Err. GetPeriod(). *p_objectperiod < ZERO");
    rest = 0.;
  }
  if (rest < 3.) return 0;
  *beforeperiod = before;
  *period = rest;
  return 1;
}

int CheckDuration(int32_t j) {
  if (j >= Jvok) {
    Diagnose("Err. CheckDuration()");
    return 0;
  }
  // Indexes 0 and 1 get the same alert as a null duration.
  if (j > 1 && IsPrototypeSlot(j) && (*p_Dur)[j] > 2) return 1;
  Alert1("Invalid option because the duration of this object is null");
  return 0;
}

int GetPrePostRoll(int32_t j, double* preroll, double* postroll) {
  *preroll = *postroll = 0.;
  if (j < 0 || j >= Jvok || !IsPrototypeSlot(j) || (*p_Dur)[j] <= 2) return 0;
  *preroll = (*p_PreRoll)[j];
  *postroll = (*p_PostRoll)[j];
  return 1;
}
