// The look-ahead of a streak (SetVariation): from a value of a parameter, the
// next value of the same parameter later in the same field, the positions up to
// it, and the breakpoint table of the first object during which values are met.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/channel_controls.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "timing/instance_parameters.h"
#include "timing/item_timing.h"
#include "timing/parameter_streaks.h"
#include "timing/phase_diagram.h"
#include "timing/polymetric_expansion.h"

namespace {

void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

bool IsTimed(int32_t c) { return c == T3 || c == T9 || c == T25; }

// The pitch-bend ranges as they were, put back however the look-ahead ends: a
// _pitchrange met ahead only serves the values read ahead.
struct SavedRanges {
  std::array<int, kControlChannels + 1> ranges;
  SavedRanges() { std::copy(std::begin(PitchbendRange), std::end(PitchbendRange), ranges.begin()); }
  ~SavedRanges() { std::copy(ranges.begin(), ranges.end(), std::begin(PitchbendRange)); }
};

// A point of the table being recorded: positions since the object's start.
struct Point {
  double x;
  double y;
};

// The breakpoint table of one look-ahead.
class TableRecorder {
 public:
  TableRecorder(double startvalue) : lastValue_(startvalue) {}

  // A new object of the streak starts at position pos.
  void ObjectStarts(double pos) {
    if (done_) {
      ++objects_;
      return;
    }
    if (!recording_) {
      recording_ = true;
      Restart(pos);
    } else if (valuesMet_ && followed_) {
      Close(pos, true);
    } else if (valuesMet_) {
      // The values only led to the next object: they are the streak's own.
      points_.clear();
      done_ = true;
    } else {
      Restart(pos);
    }
    ++objects_;
  }

  // A symbol that continues the current object (a prolongation, a tied or nested one).
  void SymbolContinues() {
    if (recording_ && unfollowed_) followed_ = true;
    unfollowed_ = false;
  }

  // A value of the parameter met at position pos.
  void ValueMet(double pos, double value) {
    if (awaiting_) {
      points_.back().y = Between(closedAt_, pos, value);
      awaiting_ = false;
    }
    if (recording_ && !done_) {
      if (points_.empty()) points_.push_back({0., Between(start_, pos, value)});
      Add(pos - start_, value);
      valuesMet_ = true;
      unfollowed_ = true;
    }
    lastValue_ = value;
    lastPos_ = pos;
  }

  // The scan ended at position pos: values met during the last object still make its table.
  void ScanEnds(double pos) {
    if (recording_ && !done_ && valuesMet_ && followed_) Close(pos, false);
    awaiting_ = false;
  }

  // No more values are needed: the table is complete.
  bool Complete() const { return done_ && !awaiting_; }

  // Stores the table (or none) in entry for the objects passed before it; ms per position.
  ReturnCode Store(PendingTable* entry, double msPerPosition) const {
    MyDisposeHandle(&entry->coords);
    entry->imax = 0;
    entry->pass = 0;
    if (points_.empty() || !done_) return OK;
    std::vector<Coordinates> table;
    for (const Point& p : points_) {
      const double ms = Round(p.x * msPerPosition);
      const int32_t x = ms >= 2147483647. ? Infpos : (ms <= 0. ? 0 : static_cast<int32_t>(ms));
      // Points closer than a millisecond are one point: x keeps increasing.
      if (!table.empty() && x <= table.back().x) {
        table.back().y = p.y;
        continue;
      }
      table.push_back({x, p.y});
    }
    Hdl<Coordinates> h = GiveSpaceFor<Coordinates>(static_cast<int64_t>(table.size()));
    if (h == nullptr) return ABORT;
    std::copy(table.begin(), table.end(), *h);
    entry->coords = h;
    entry->imax = static_cast<int32_t>(table.size());
    entry->pass = recorded_;
    return OK;
  }

 private:
  void Restart(double pos) {
    recorded_ = objects_;
    start_ = pos;
    valuesMet_ = followed_ = unfollowed_ = false;
  }
  void Close(double pos, bool awaitNext) {
    Add(pos - start_, lastValue_);
    closedAt_ = pos;
    awaiting_ = awaitNext;
    done_ = true;
    recording_ = false;
  }
  void Add(double x, double y) {
    if (!points_.empty() && x <= points_.back().x) {
      points_.back().y = y;
      return;
    }
    points_.push_back({x, y});
  }
  // The value at position at on the straight line from the last value met to value at pos.
  double Between(double at, double pos, double value) const {
    if (pos <= lastPos_) return value;
    return lastValue_ + (value - lastValue_) * (at - lastPos_) / (pos - lastPos_);
  }

  std::vector<Point> points_;
  double lastValue_;
  double lastPos_ = 0.;
  double start_ = 0.;  // position of the recorded object's start
  double closedAt_ = 0.;
  int32_t objects_ = 0;   // objects of the streak met so far
  int32_t recorded_ = 0;  // the number of the recorded object: objects passed before it
  bool recording_ = false, done_ = false, valuesMet_ = false, followed_ = false, unfollowed_ = false;
  bool awaiting_ = false;  // the closing point waits for the next value met
};

// The word index of the continuation "&" of a tie opened at word from on (code,
// value), or -1: the first (T0, 19) followed by the same object, before the scanned
// field ends.
int32_t FindContinuation(TokenArray item, int32_t words, int32_t from, int32_t code, int32_t value) {
  int32_t depth = 0;
  for (int32_t k = from; k + 1 < words; k += 2) {
    const int32_t m = (*item)[k], p = (*item)[k + 1];
    if (m == kEndMark && p == kEndMark) break;
    if (m != T0) continue;
    if (p == kSignOpenBrace || p == kSignBufferOpen) ++depth;
    if ((p == kSignCloseBrace || p == kSignBufferClose) && --depth < 0) break;
    if (p == kSignTieEnd && k + 3 < words && (*item)[k + 2] == code && (*item)[k + 3] == value) return k;
  }
  return -1;
}

// When word target lies inside the expression opened at word open, the index of
// its field; else 0, the field that measures the expression.
int32_t FieldHolding(TokenArray item, int32_t open, int32_t target) {
  int32_t depth = 0, field = 0;
  for (int32_t k = open + 2; k < target; k += 2) {
    const int32_t m = (*item)[k], p = (*item)[k + 1];
    if (m != T0) continue;
    if (p == kSignOpenBrace || p == kSignBufferOpen) ++depth;
    if (p == kSignCloseBrace || p == kSignBufferClose) {
      if (--depth < 0) return 0;
    }
    if (p == kSignComma && depth == 0) ++field;
  }
  return field;
}

bool IsSlotCode(int32_t c) { return c == T15 || c == T19 || c == T14 || c == T16 || c == T29 || c == T35; }

}  // namespace

ReturnCode SetVariation(int code, Hdl<CurrentParameters> saved, const CurrentParameters* current, Hdl<ContParameters> table,
                 int level, int i, int32_t position, TokenArray item, double speed, double scale, double* endvalue,
                 KeyMap* endmap, double* maxbeats, Hdl<PendingTable> paramvalues) {
  if (maxbeats != nullptr) *maxbeats = 0.;
  if (item == nullptr || current == nullptr) return 1;
  const int32_t words = HandleCount(item) - HandleCount(item) % 2;
  if (position < 0 || position + 1 >= words) return 1;
  if ((*item)[position] == kEndMark && (*item)[position + 1] == kEndMark) return 1;
  double X = SymbolPositions(speed, scale);
  const SavedRanges savedRanges;

  // What is looked ahead for, and from what value.
  ContParameterStreak* slot = nullptr;
  int parameter = -1;
  if (code == -1) {
    if (table == nullptr || level < 0 || level >= HandleCount(table) || (*table)[level].values == nullptr || i < 0 ||
        i >= (*table)[level].number || i >= HandleCount((*table)[level].values)) {
      Diagnose("Err. SetVariation(). Bad slot");
      return 1;
    }
    slot = &(*(*table)[level].values)[i];
    parameter = slot->parameter;
    code = IndexToToken(parameter);
    if (!IsSlotCode(code)) return 1;
  } else if (code != T11 && code != T20 && code != T26 && code != T37) {
    return 1;
  }
  double v0 = 0.;
  if (slot != nullptr) {
    v0 = slot->current;
    if (slot->mode == 1) {
      slot->start = slot->current = slot->end = v0;
      slot->maxbeats = 1.f;
      slot->delta = 0.f;
      slot->ibeats = 0.f;
      slot->hasvalue = 1;
      slot->channel = 0;
      return 1;
    }
  } else if (code == T11) {
    v0 = current->velocity;
    if (current->velmode == 1) return 1;
  } else if (code == T20) {
    v0 = current->articulation;
  } else if (code == T26) {
    v0 = current->transposition;
  } else if (current->mapmode < 2) {
    return 1;
  }
  const double savedTransposition =
      (saved != nullptr && level >= 0 && level < HandleCount(saved)) ? (*saved)[level].transposition : 0.;

  // The scan. Only the first field of each nested expression and the starting field
  // itself are measured: an expression lasts as long as its first field.
  // Per depth, the field being read and the field measured; offPath counts the
  // depths where they differ.
  std::vector<int32_t> field(1, 0), measured(1, 0);
  int32_t depth = 0, offPath = 0;
  int chan = current->channel, streakChan = current->channel;
  bool seenSymbol = false, anyValue = false, endFound = false;
  double pos = 0., endv = 0., endpos = 0.;
  TableRecorder recorder(v0);
  int32_t lastObjectAt = -1, tieAt = -1;  // the last object of the field; the tie's continuation
  bool continuation = false;
  int32_t k = position + 2;
  if ((*item)[position] == T37 && k + 1 < words && (*item)[k] == T37) k += 2;  // the second pair of _keymap
  // The scan proper: OK when it ended (for the four filling values, with what it
  // gives out), ABORT for a value out of range.
  auto scan = [&]() -> int {
    for (; k + 1 < words; k += 2) {
      const int32_t m = (*item)[k], p = (*item)[k + 1];
      if (m == kEndMark && p == kEndMark) break;
      const bool onPath = offPath == 0;
      if (m == T0) {
        switch (p) {
          case kSignSpeed:
          case kSignInverseSpeed:
          case kSignScale:
          case kSignInverseScale: {
            const double n = GetScalingValue(item, k);
            if (p == kSignSpeed)
              speed = n;
            else if (p == kSignInverseSpeed)
              speed = n > 0. ? 1. / n : 0.;
            else if (p == kSignScale)
              scale = n;
            else
              scale = (n > 0. && 1. / n >= InvMaxTempo) ? 1. / n : 0.;
            X = SymbolPositions(speed, scale);
            k += 4;
            continue;
          }
          case kSignOpenBrace:
          case kSignBufferOpen:
            if (level + depth + 1 >= Maxlevel) {
              Diagnose("\rErr. SetVariation(). level >= Maxlevel");
              return OK;
            }
            ++depth;
            field.push_back(0);
            measured.push_back(onPath && tieAt > k ? FieldHolding(item, k, tieAt) : 0);
            if (measured.back() != 0) ++offPath;
            continue;
          case kSignCloseBrace:
          case kSignBufferClose:
            if (depth == 0) return OK;
            if (field.back() != measured.back()) --offPath;
            --depth;
            field.pop_back();
            measured.pop_back();
            continue;
          case kSignComma: {
            int32_t& f = field.back();
            if (f == measured.back()) ++offPath;
            ++f;
            if (f == measured.back()) --offPath;
            continue;
          }
          case kSignTie:
            if (onPath && depth == 0 && tieAt < 0 && lastObjectAt == k - 2)
              tieAt = FindContinuation(item, words, k + 2, (*item)[k - 2], (*item)[k - 1]);
            continue;
          case kSignTieEnd:
            if (k == tieAt) continuation = true;
            continue;
          default:
            continue;
        }
      }
      if (IsTimed(m)) {
        if (!onPath) continue;
        const double before = pos;
        pos += X;
        seenSymbol = true;
        const bool prolongation = m == T3 && p == 0;
        if (depth == 0 && !prolongation && !continuation) {
          recorder.ObjectStarts(before);
          lastObjectAt = k;
        } else {
          recorder.SymbolContinues();
          lastObjectAt = -1;
        }
        if (continuation) {
          continuation = false;
          tieAt = -1;
        }
        continue;
      }
      if (!onPath || depth != 0) continue;
      if (m == T10) {
        const int newchan = static_cast<int>(FindValue(T10, p, chan));
        if (!seenSymbol) streakChan = newchan;
        chan = newchan;
        continue;
      }
      if (m == T21) {
        if (p <= 0) Diagnose("Err. SetVariation(). p <= 0");
        if (chan >= 0 && chan <= kControlChannels) PitchbendRange[chan] = p;
        continue;
      }
      if (m != code || (code == T35 && p % 256 != parameter) || chan != streakChan) continue;
      double value = 0.;
      KeyMap map{};
      if (code == T37) {
        if (k + 3 >= words || (*item)[k + 2] != T37) {
          Diagnose("Err. SetVariation(). m != T37");
          return OK;
        }
        const int32_t a = (*item)[k + 1], b = (*item)[k + 3];
        map = KeyMap{a % 128, b % 128, a / 128, b / 128};
        k += 2;
      } else {
        value = FindValue(m, p, chan);
        if (value == Infpos) return ABORT;
        if (code == T26) value += savedTransposition;
      }
      anyValue = true;
      if (pos == 0.) {
        // Nothing measured yet: this value replaces the start.
        if (code == T11 || code == T20 || code == T37) return 1;
        v0 = value;
        recorder = TableRecorder(v0);
        continue;
      }
      if (!endFound) {
        endFound = true;
        endv = value;
        endpos = pos;
        if (slot == nullptr) {
          if (code == T37) {
            if (endmap != nullptr) *endmap = map;
          } else if (endvalue != nullptr) {
            *endvalue = value;
          }
          if (maxbeats != nullptr) *maxbeats = pos;
          return 1;
        }
      }
      recorder.ValueMet(pos, value);
      if (recorder.Complete()) return OK;
    }
    return OK;
  };
  const int scanned = scan();
  if (scanned == ABORT) return ABORT;
  if (slot == nullptr) return 1;
  recorder.ScanEnds(pos);
  if (paramvalues != nullptr && i >= 0 && i < HandleCount(paramvalues) &&
      recorder.Store(&(*paramvalues)[i], MsPerPosition()) != OK)
    return ABORT;
  // The slot record again: nothing above moves the table, but it is read afresh.
  slot = &(*(*table)[level].values)[i];
  slot->channel = static_cast<int16_t>(streakChan);
  if (!anyValue) return 1;
  slot->start = slot->current = v0;
  slot->ibeats = 0.f;
  slot->hasvalue = 1;
  if (endFound && slot->mode != 1) {
    slot->maxbeats = static_cast<float>(endpos);
    slot->delta = static_cast<float>(endv - v0);
    slot->end = endv;
  } else {
    slot->maxbeats = 1.f;
    slot->delta = 0.f;
    slot->end = v0;
  }
  return 1;
}
