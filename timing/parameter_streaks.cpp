/*
 * Computes the numeric value of control tokens and keeps, per nesting level, slots whose parameter
 * values move in a straight line over a count of positions. FindParameterIndex creates a level's
 * slots on first use; without them AssignValue, UpdateParameter and IncrementParameter change
 * nothing. AssignValue restarts a slot at a new value and hands over to SetVariation for the
 * look-ahead. For each object UpdateParameter has to come before IncrementParameter, because it
 * reads the elapsed positions that the latter moves on. The tables are changed in place and stay
 * allocated until the two release functions free them.
 */
#include "timing/parameter_streaks.h"

#include <cmath>
#include <cstdio>

#include "core/channel_controls.h"
#include "core/constants.h"
#include "core/default_performance_values.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "grammar/k_parameters.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"

namespace {

void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

// The value of the K parameter k, or 127 for one that has none.
double KValue(int32_t k) {
  // K numbers start at 1, and the range is tested before ParamValue is indexed.
  if (k < 1 || k > MAXPARAMCTRL || ParamValue[k] == kNoParamValue) {
    Diagnose("Err. FindValue(). value == INT_MAX");
    return 127.;
  }
  return ParamValue[k];
}

// A value shown in a message: doubles beyond the range of a long are shown at its bound.
long Shown(double x) {
  // Only NaN differs from itself; it is caught first because it would pass both bound tests and
  // reach the cast, which is undefined for it.
  if (!(x == x)) return 0;
  if (x >= 2147483647.) return 2147483647L;
  if (x <= -2147483648.) return -2147483647L - 1;
  return static_cast<long>(x);
}

// With a range of r cents, -r..r maps onto 0..16383 around 8191.5: for r = 200, 100 cents gives
// 4095.75 + 8191.5 = 12287.25. Without a range the value must already lie in 0..16383.
double PitchBend(double value, int channel) {
  const int r = (channel >= 0 && channel <= kControlChannels) ? PitchbendRange[channel] : 0;
  const double bend = r > 0 ? value * 8191.5 / r + 8191.5 : value;
  if (bend >= 0. && bend <= 16383.) return bend;
  char text[kMessageSize];
  if (r > 0)
    std::snprintf(text, sizeof text, "Pitchbend value (%ld cents) on channel %ld out of range (-%ld..%ld cents)",
                  Shown(value), static_cast<long>(channel), static_cast<long>(r), static_cast<long>(r));
  else
    std::snprintf(text, sizeof text, "Pitchbend value (%ld) on channel %ld out of range (0..16383)", Shown(value),
                  static_cast<long>(channel));
  // Unlike the Diagnose messages, this alert does not depend on Beta. The Infpos that follows is a
  // failure mark, not a bend, so callers have to test for it.
  Alert1(text);
  return Infpos;
}

double DefaultValue(int parameter) {
  switch (parameter) {
    case IPITCHBEND: return 8191.5;
    case IVOLUME: return DeftVolume;
    case IPANORAMIC: return DeftPanoramic;
    default: return 0.;
  }
}

// The slot record, or null (told with diagnostics) for a bad level, slot or table.
ContParameterStreak* Slot(int i, Hdl<ContParameters> table, int level, const char* who) {
  if (table == nullptr || level < 0 || level >= HandleCount(table)) {
    if (Beta) Alert1((std::string("Err. ") + who + "(). level").c_str());
    return nullptr;
  }
  const ContParameters& t = (*table)[level];
  // The allocation can hold free slots beyond number, so an index must be below both counts.
  if (t.values == nullptr || i < 0 || i >= t.number || i >= HandleCount(t.values)) {
    if (Beta) Alert1((std::string("Err. ") + who + "(). i >= number").c_str());
    return nullptr;
  }
  // The pointer leads into the values block, so fetch it again after anything that may resize that
  // block.
  return &(*t.values)[i];
}

// A count of positions as the streaks count them: whole, never negative.
double Whole(double x) { return x > 0. ? std::floor(x) : 0.; }

}  // namespace

ContParameterStreak NewStreak(int parameter) {
  const double v = DefaultValue(parameter);
  ContParameterStreak s{};
  s.start = s.current = s.end = v;
  s.parameter = static_cast<int16_t>(parameter);
  s.mode = 1;
  s.channel = 0;
  s.kcontrol = -1;
  s.active = 0;
  s.hasvalue = 0;
  s.ibeats = 0.f;
  s.maxbeats = 1.f;
  s.delta = 0.f;
  return s;
}

double FindValue(int32_t code, int32_t value, int channel) {
  switch (code) {
    case T37:
      return 0.;
    // With value = -kKFormBase - 3, the negation gives k = 3 and the result is minus the value of
    // K3.
    case T20:
      // A staccato is written negated, its K form too.
      if (value < -kKFormBase) return -KValue(-value - kKFormBase);
      [[fallthrough]];
    case T10: case T11: case T16: case T19: case T28: case T29: case T31: case T32: case T38: case T39:
      if (value > 127) return KValue(value - kKFormBase);
      return value;
    case T26:
      return value;
    // The token packs two numbers, the constant's index times 256 plus the parameter index: 770 is
    // constant 3 for parameter 2, while 768 is constant 3 for pitch bend and so goes through
    // PitchBend.
    case T35: {
      const int32_t index = value / 256;
      if (p_NumberConstant == nullptr || index < 0 || index >= HandleCount(p_NumberConstant)) {
        Diagnose("Err. FindValue(). paramvalueindex overflow");
        return 0.;
      }
      const double x = (*p_NumberConstant)[index];
      return value % 256 == IPITCHBEND ? PitchBend(x, channel) : x;
    }
    case T15:
      return PitchBend(value, channel);
    default:
      return value;
  }
}

int FindParameterIndex(Hdl<ContParameters> table, int level, int parameter) {
  if (table == nullptr || level < 0 || level >= Maxlevel || level >= HandleCount(table)) {
    Diagnose("Err. FindParameterIndex(). level >= Maxlevel");
    return ABORT;
  }
  ContParameters* t = &(*table)[level];
  if (t->values == nullptr) {
    t->values = GiveSpaceFor<ContParameterStreak>(kStandardSlots);
    if (t->values == nullptr) return ABORT;
    for (int i = 0; i < kStandardSlots; ++i) (*t->values)[i] = NewStreak(i);
    t->number = kStandardSlots;
  }
  // A negative parameter only makes sure that the level has its standard slots, which is how
  // CopyContinuousParameters uses it.
  if (parameter < 0) return -1;
  const int32_t slots = HandleCount(t->values);
  int slot = -1;
  for (int32_t i = 0; i < slots; ++i) {
    ContParameterStreak& s = (*t->values)[i];
    if (s.parameter == parameter) {
      slot = i;
      break;
    }
    // The first free slot ends the search, so used slots must stay contiguous: a parameter stored
    // after a gap would not be found and would get a second slot.
    if (s.parameter == -1) {
      s = NewStreak(parameter);
      slot = i;
      break;
    }
  }
  // Growth is by two, one slot for the parameter and one left free. From 5 slots, a new parameter
  // takes slot 5 and number becomes 6; the next new one takes slot 6 without a resize.
  if (slot < 0) {
    if (MySetHandleSize(&t->values, static_cast<Size>(slots + 2) * sizeof(ContParameterStreak)) != OK) return ABORT;
    (*t->values)[slots] = NewStreak(parameter);
    (*t->values)[slots + 1] = NewStreak(-1);
    slot = slots;
  }
  if (slot + 1 > t->number) t->number = slot + 1;
  return slot;
}

ReturnCode UpdateParameter(int i, Hdl<ContParameters> table, int level, double duration) {
  ContParameterStreak* s = Slot(i, table, level, "UpdateParameter");
  if (s == nullptr) return Beta ? ABORT : 1;
  if (s->active) {
    // Keeping the length at 1 or more avoids a division by zero. With start 40, delta 60, maxbeats
    // 6, ibeats 2 and duration 3, current is 40 + 2 * 60 / 6 = 60 and end is 40 + 5 * 60 / 6 = 90.
    const double ib = Whole(s->ibeats), mb = std::max(1., Whole(s->maxbeats)), d = Whole(duration);
    s->current = s->start + ib * s->delta / mb;
    s->end = s->start + (ib + d) * s->delta / mb;
  } else {
    s->current = s->end = s->start;
  }
  return 1;
}

ReturnCode IncrementParameter(int i, Hdl<ContParameters> table, int level, double duration) {
  ContParameterStreak* s = Slot(i, table, level, "IncrementParameter");
  if (s == nullptr) return Beta ? ABORT : 1;
  if (!s->active) return 1;
  const double n = Whole(s->ibeats) + Whole(duration);
  // Reaching the length exactly also stops the streak: with maxbeats 6, ibeats 4 and duration 2, n
  // is 6 and the else branch runs.
  if (n < s->maxbeats) {
    s->ibeats = static_cast<float>(n);
  } else {
    s->active = 0;
    s->end = s->current;
    s->delta = 0.f;
  }
  return 1;
}

ReturnCode CopyContinuousParameters(Hdl<ContParameters> from, int levelfrom, Hdl<ContParameters> to, int levelto) {
  if (from == nullptr || levelfrom < 0 || levelfrom >= HandleCount(from) || (*from)[levelfrom].values == nullptr) {
    Diagnose("Err. CopyContinuousParameters(). (*p_from)[levelfrom].values == NULL");
    return ABORT;
  }
  // This copies only the count and the handle; the slots themselves are still read from the source
  // table.
  const ContParameters source = (*from)[levelfrom];
  const int32_t n = std::min(source.number, HandleCount(source.values));
  // The standard slots first, then room for every slot of the source at its position.
  if (FindParameterIndex(to, levelto, -1) == ABORT) return ABORT;
  ContParameters* dest = &(*to)[levelto];
  // The destination grows when too small but never shrinks.
  if (HandleCount(dest->values) < n &&
      MySetHandleSize(&dest->values, static_cast<Size>(n) * sizeof(ContParameterStreak)) != OK)
    return ABORT;
  // A streak record holds no handle, so plain assignment leaves the two levels independent.
  for (int32_t i = 0; i < n; ++i) (*dest->values)[i] = (*source.values)[i];
  // Surplus slots are marked free, otherwise FindParameterIndex could still match parameters left
  // from the level's earlier contents.
  for (int32_t i = n; i < HandleCount(dest->values); ++i) (*dest->values)[i] = NewStreak(-1);
  dest->number = n;
  return 1;
}

ReturnCode AssignValue(int i, double value, int32_t written, int level, Hdl<CurrentParameters> saved,
                const CurrentParameters* current, Hdl<ContParameters> table, int32_t position, TokenArray item,
                double speed, double scale, Hdl<PendingTable> paramvalues) {
  if (table == nullptr || level < 0 || level >= HandleCount(table) || (*table)[level].values == nullptr) {
    Diagnose("Err. AssignValue(). (*p_contparameters)[level].values == NULL");
    return ABORT;
  }
  ContParameterStreak* s = Slot(i, table, level, "AssignValue");
  if (s == nullptr) return ABORT;
  // What the streak before was heading for is not this one's: unless a later value
  // is found, the value holds.
  s->start = s->current = s->end = value;
  // Zero delta over a length of 1 describes a constant value. These fields are set before
  // SetVariation runs, so nothing it finds is overwritten here.
  s->ibeats = 0.f;
  s->maxbeats = 1.f;
  s->delta = 0.f;
  s->active = 1;
  s->hasvalue = 1;
  s->kcontrol = static_cast<int16_t>(written > 127 ? written - kKFormBase : -1);
  // SetVariation needs somewhere to write these two results, but for code -1 the streak is set in
  // the table, so they are dropped.
  double endvalue = 0., maxbeats = 0.;
  return SetVariation(-1, saved, current, table, level, i, position, item, speed, scale, &endvalue, nullptr,
                      &maxbeats, paramvalues) == ABORT
             ? ABORT
             : 1;
}

// Ratio is preferred, then Prod, then 1 position per beat. With Pclock 1, Qclock 2 and Ratio 4, a
// beat lasts 500 ms and a position 125 ms.
double MsPerPosition() {
  const double perBeat = (Pclock > 0. && Qclock > 0.) ? 1000. * Pclock / Qclock : 1000.;
  const double positions = Ratio > 0. ? Ratio : (Prod > 0. ? Prod : 1.);
  return perBeat / positions;
}

ReturnCode ReleaseStreakTable(Hdl<ContParameters>* p_table) {
  if (p_table == nullptr || *p_table == nullptr) return OK;
  // The slot handles are stored inside the table, so they have to go before it does. A null table
  // is accepted and gives OK.
  for (int32_t l = 0; l < HandleCount(*p_table); ++l) MyDisposeHandle(&(**p_table)[l].values);
  MyDisposeHandle(p_table);
  return OK;
}

ReturnCode ReleasePendingTables(Hdl<PendingTable>* p_paramvalues) {
  if (p_paramvalues == nullptr || *p_paramvalues == nullptr) return OK;
  // Any coords handle still stored in an entry is freed here, so a table that must outlive this
  // call has to be detached from its entry first.
  for (int32_t i = 0; i < HandleCount(*p_paramvalues); ++i) MyDisposeHandle(&(**p_paramvalues)[i].coords);
  MyDisposeHandle(p_paramvalues);
  return OK;
}
