#include "soundobjects/prototype_consistency.h"

#include <cmath>
#include <cstdio>

#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"

namespace {

// One limit of a prototype: its "without limit" flag, its value and the value's unit.
struct Limit {
  int8_t& unlimited;
  int32_t& value;
  int8_t& mode;
};

// Dates and durations are computed on 64 bits: a limit of a long object times 100
// does not fit 32 bits.
int64_t PercentOf(int64_t percent, int64_t dur) {
  return static_cast<int64_t>(std::trunc(static_cast<double>(percent) * static_cast<double>(dur) / 100.));
}

// Steps common to the limits of either end: an unlimited limit shows 100 %, a
// negative one becomes 0 (a counted correction), a percentage stays within 100.
void BoundLimit(const Limit& l, int32_t dur, int* corrections) {
  if (l.unlimited && dur > 3) {
    l.value = 100;
    l.mode = kModePercent;
  }
  if (l.value < 0) {
    l.value = 0;
    ++*corrections;
  }
  if (l.mode == kModePercent && l.value > 100) l.value = 100;
}

void UnlimitedAtFull(const Limit& l) {
  if (l.mode == kModePercent && l.value == 100) l.unlimited = 1;
}

// The two coverings together leave at least 1 ms of the object uncovered. They are
// compared when both are percentages.
void LimitCovering(const Limit& beg, const Limit& end, int64_t dur) {
  if (beg.mode != kModePercent || end.mode != kModePercent || dur <= 0) return;
  const int64_t f = beg.unlimited ? Infpos : PercentOf(beg.value, dur);
  int64_t b = end.unlimited ? Infpos : PercentOf(end.value, dur);
  if (f < dur && b < dur && f + b >= dur) {
    b = dur - f - 1;
    end.value = static_cast<int32_t>(b * 100 / dur);
    if (f >= dur - b) beg.value = static_cast<int32_t>((dur - b - 1) * 100 / dur);
  }
}

int64_t InMs(const Limit& l, int64_t dur) {
  if (l.unlimited) return Infpos;
  return l.mode == kModePercent ? PercentOf(l.value, dur) : l.value;
}

int32_t FromMs(int64_t ms, int8_t mode, int64_t dur) {
  return static_cast<int32_t>(mode == kModePercent ? ms * 100 / dur : ms);
}

// The two truncations together leave at least 1 ms of the object, whatever their
// units: two limits that add up to the whole duration would let it vanish.
void LimitTruncation(const Limit& beg, const Limit& end, int64_t dur) {
  if (dur <= 0) return;
  const int64_t e = InMs(beg, dur);
  int64_t c = InMs(end, dur);
  if (e < dur && c < dur && e + c >= dur) {
    c = dur - e - 1;
    end.value = FromMs(c, end.mode, dur);
    if (e >= dur - c) beg.value = FromMs(dur - c - 1, beg.mode, dur);
  }
}

void FitPair(const Limit& beg, const Limit& end, int32_t dur, bool truncation, int* corrections) {
  BoundLimit(beg, dur, corrections);
  BoundLimit(end, dur, corrections);
  if (truncation) LimitTruncation(beg, end, dur);
  else LimitCovering(beg, end, dur);
  UnlimitedAtFull(beg);
  UnlimitedAtFull(end);
}

// Kind flags follow what the prototype holds (and the front page shows it when it
// is the prototype in the editor).
void FitKind(int32_t j) {
  int8_t& kind = (*p_Type)[j];
  const bool shown = j == iProto;
  if ((*p_CsoundSize)[j] > 0 && !(kind & kCsoundScoreKind)) {
    kind |= kCsoundScoreKind;
    if (shown) SwitchOn(nullptr, wPrototypes, 5);
  }
  if ((*p_CsoundSize)[j] <= 0 && (kind & kCsoundScoreKind)) {
    kind &= ~kCsoundScoreKind;
    (*p_CsoundInstr)[j] = 0;
    if (shown) {
      SwitchOff(nullptr, wPrototypes, 5);
      SwitchOn(nullptr, wPrototypes8, 16);
      SwitchOff(nullptr, wPrototypes8, 13);
      SwitchOff(nullptr, wPrototypes8, 14);
    }
  }
  if ((*p_MIDIsize)[j] <= 0 && (kind & kMIDISequenceKind)) {
    kind &= ~kMIDISequenceKind;
    if (shown) SwitchOff(nullptr, wPrototypes, 3);
  }
}

// An object of 2 ms or less has no pivot, continuity, covering or truncation to speak of.
void ForgetLimitsOfNullObject(int32_t j) {
  (*p_PivType)[j] = 1;
  (*p_PivPos)[j] = 0.f;
  for (Hdl<int8_t> mode : {p_CoverBegMode, p_CoverEndMode, p_TruncBegMode, p_TruncEndMode, p_ContBegMode,
                           p_ContEndMode})
    (*mode)[j] = kModeMs;
  (*p_CoverBeg)[j] = (*p_CoverEnd)[j] = 1;
  (*p_MaxCoverBeg)[j] = (*p_MaxCoverEnd)[j] = 0;
  (*p_TruncBeg)[j] = (*p_TruncEnd)[j] = 0;
  (*p_MaxTruncBeg)[j] = (*p_MaxTruncEnd)[j] = 0;
}

// The pivot from the notes (types 3, 4 and 6): the date of the first NoteOn, of the
// last note end, or their mean. False when the notes lack one of them.
bool NotePivot(int32_t j, double* date) {
  const int32_t n = UsableMIDIsize(j);
  const MIDIcode* code = n > 0 ? *(*pp_MIDIcode)[j] : nullptr;
  int64_t t = 0, firstOn = 0, lastEnd = 0;
  bool on = false, end = false;
  for (int32_t i = 0; i + 2 < n; ++i) {
    t += code[i].time;
    const int32_t status = code[i].byte;
    const bool noteOn = status >= 0x90 && status <= 0x9F;
    if (noteOn && code[i + 2].byte > 0) {
      if (!on) firstOn = t;
      on = true;
    } else if (noteOn || (status >= 0x80 && status <= 0x8F)) {
      lastEnd = t;
      end = true;
    }
  }
  if (!on || !end) return false;
  switch ((*p_PivType)[j]) {
    case 3: *date = static_cast<double>(firstOn); break;
    case 4: *date = static_cast<double>(lastEnd); break;
    default: *date = (static_cast<double>(firstOn) + static_cast<double>(lastEnd)) / 2.; break;
  }
  return true;
}

void FitPivot(int32_t j, int* corrections) {
  int8_t& type = (*p_PivType)[j];
  switch (type) {
    case 1:
      (*p_PivPos)[j] = 0.f;
      (*p_PivMode)[j] = kModeMs;
      break;
    case 2:
      (*p_PivPos)[j] = 100.f;
      (*p_PivMode)[j] = kModePercent;
      break;
    case 5:
      (*p_PivPos)[j] = 50.f;
      (*p_PivMode)[j] = kModePercent;
      break;
    case 3: case 4: case 6: {
      if (!CheckPrototypeSize(j)) {
        type = 1;
        ++*corrections;
        break;
      }
      double date = 0.;
      if (!NotePivot(j, &date) || (*p_Dur)[j] <= 2) {
        type = 1;
        ++*corrections;
        break;
      }
      double preroll = 0., postroll = 0.;
      GetPrePostRoll(j, &preroll, &postroll);
      (*p_PivPos)[j] = static_cast<float>((date - preroll) * 100. / (*p_Dur)[j]);
      (*p_PivMode)[j] = kModePercent;
      break;
    }
    default:
      break;
  }
}

}  // namespace

int CheckConsistency(int32_t j, int report) {
  if (!IsTerminalPrototype(j)) return 1;
  int corrections = 0;
  FitKind(j);
  if ((*p_Resolution)[j] <= 0) {
    if (Beta) Alert1("Err. CheckConsistency(). (*p_Resolution)[j] <= ZERO");
    return 0;
  }
  if ((*p_FixScale)[j]) (*p_OkExpand)[j] = (*p_OkCompress)[j] = 0;
  if ((*p_Tref)[j] <= 2) {
    (*p_Tref)[j] = 0;
    (*p_OkRelocate)[j] = 1;
  }
  if ((*p_PivType)[j] < 1 || (*p_PivType)[j] > 7) {
    (*p_PivType)[j] = 1;
    ++corrections;
  }
  if ((*p_PivMode)[j] != kModeMs && (*p_PivMode)[j] != kModePercent) {
    (*p_PivMode)[j] = kModeMs;
    ++corrections;
  }
  int lengthening = 0;
  SetPrototypeDuration(j, &lengthening);
  const int32_t dur = (*p_Dur)[j];
  if (dur <= 2) ForgetLimitsOfNullObject(j);
  FitPivot(j, &corrections);
  FitPair({(*p_CoverBeg)[j], (*p_MaxCoverBeg)[j], (*p_CoverBegMode)[j]},
          {(*p_CoverEnd)[j], (*p_MaxCoverEnd)[j], (*p_CoverEndMode)[j]}, dur, false, &corrections);
  FitPair({(*p_TruncBeg)[j], (*p_MaxTruncBeg)[j], (*p_TruncBegMode)[j]},
          {(*p_TruncEnd)[j], (*p_MaxTruncEnd)[j], (*p_TruncEndMode)[j]}, dur, true, &corrections);
  if (report && corrections > 0) {
    const char* name = p_Vok != nullptr && j < HandleCount(p_Vok) && (*p_Vok)[j] != nullptr ? *(*p_Vok)[j] : "";
    char line[kMessageSize];
    std::snprintf(line, sizeof line,
                  "Found inconsistencies in sound-object prototype '%s'. These have been corrected.\r", name);
    Print(wTrace, line);
  }
  return 1;
}

int CheckChannelRange(long* p, long* q) {
  long channel = 0;
  if (*q != 0) {
    channel = *p / *q;
    if (channel >= 1 && channel <= 16) return 1;
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "MIDI channel should be in range 1..%ld. Can't accept %ld", 16L, channel);
  RefuseValue(line);
  *p = *q = 1;
  return 0;
}
