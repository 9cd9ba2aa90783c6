/*
 * Computes how far each sound object of a phase-diagram line is stretched, then when it starts and
 * ends. Calculate_alpha stores in each instance a ratio for its whole length (alpha), a ratio for
 * its material (beta) and a count of periods. SetLimits turns beta into limits in ms, and Fix
 * turns both ratios into dates, so Calculate_alpha has to run first on the same line. All three
 * walk the cells of p_Seq from column 1, where 0 continues the object before it and -1 ends the
 * line, and they share p_Instance and the column dates of p_T.
 */
#include "timing/object_sizing.h"

#include <algorithm>
#include <cmath>

#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/performance.h"
#include "timing/phase_diagram.h"

// A value of 0 or more replaces both ratios of the instances that Store writes; a negative one
// leaves them as computed.
double ForceRatio;

// Has to run before any sizing: the zero a global starts with would count as a forced ratio of 0
// and give objects no length.
void InitObjectSizingGlobals() { ForceRatio = -1.; }

namespace {

void Diagnose(const char* text) {
  if (Beta) Alert1(text);
}

enum class Rescaling { kNever, kFree, kExpandOnly, kCompressOnly, kWithinLimits };

// A prototype's slot: an object below the simple notes that the store holds.
bool IsSlot(int32_t j) { return j >= 1 && j < SIMPLENOTE && IsPrototypeSlot(j); }

// p_FixScale wins over the two permission flags. With neither flag set, the object is held between
// its p_AlphaMin and p_AlphaMax.
Rescaling ClassOf(int32_t j) {
  if ((*p_FixScale)[j] == 1) return Rescaling::kNever;
  const bool expand = (*p_OkExpand)[j] == 1, compress = (*p_OkCompress)[j] == 1;
  if (expand && compress) return Rescaling::kFree;
  if (expand) return Rescaling::kExpandOnly;
  if (compress) return Rescaling::kCompressOnly;
  return Rescaling::kWithinLimits;
}

// A date that an int32 holds, from a wider computation.
int32_t Date(double x) {
  // Only NaN differs from itself; it becomes 0, since converting it to an integer is undefined.
  if (!(x == x)) return 0;
  if (x >= 2147483647.) return Infpos;
  if (x <= -2147483648.) return Infneg;
  return static_cast<int32_t>(x);
}

// The cells of line nseq and the count of them, or null.
PhaseCell* LineCells(int32_t nseq, int32_t* p_count) {
  *p_count = 0;
  if (p_Seq == nullptr || nseq < 0 || nseq >= HandleCount(p_Seq) || (*p_Seq)[nseq] == nullptr) return nullptr;
  *p_count = HandleCount((*p_Seq)[nseq]);
  // Points straight into the line's table, so it holds only as long as that table isn't resized.
  return *(*p_Seq)[nseq];
}

int32_t T(int32_t c) { return (p_T != nullptr && c >= 0 && c < HandleCount(p_T)) ? (*p_T)[c] : 0; }

bool ValidInstance(int32_t k) {
  if (k >= 0 && k < Maxevent && p_Instance != nullptr && k < HandleCount(p_Instance)) return true;
  Diagnose("Err. Calculate_alpha(). k >= Maxevent");
  return false;
}

// Step 4 of the sizing: the ratios a prototype accepts.
void DilationRules(int32_t j, double beats, double* alpha, double* beta, int32_t* periods) {
  *beta = *alpha;
  // Simple notes leave here with any ratio they were given, and beta equal to alpha.
  if (!IsSlot(j)) return;
  const Rescaling r = ClassOf(j);
  // A fixed-scale object that has a period goes on instead: it can fill a longer time by
  // repeating, with its material unstretched.
  if (r == Rescaling::kNever && (*p_PeriodMode)[j] == kNoPeriod) {
    *alpha = *beta = 1.;
    return;
  }
  // 1 means alpha, beta and the periods are all settled; 0 leaves alpha to the limits below.
  if (FixDilationRatioInCyclicObject(j, beats, alpha, beta, periods) == 1) return;
  switch (r) {
    case Rescaling::kFree:
      break;
    case Rescaling::kExpandOnly:
      if (*alpha < 1.) *alpha = 1.;
      break;
    case Rescaling::kCompressOnly:
      if (*alpha > 1.) *alpha = 1.;
      break;
    case Rescaling::kWithinLimits:
      *alpha = std::max(std::min(*alpha, (*p_AlphaMax)[j]), (*p_AlphaMin)[j]);
      break;
    // Reached by a fixed-scale cyclic object that needs no repetition (alpha 1 or less) or whose
    // period can't be had.
    case Rescaling::kNever:
      *alpha = 1.;
      break;
  }
  *beta = *alpha;
}

// Step 5: the ratios stored in instance k.
void Store(int32_t k, double alpha, double beta, int32_t periods) {
  if (alpha < 0.) alpha = 0.;
  if (beta < 0.) beta = 0.;
  // Applied after the prototype's own rules, so it overrides even a fixed scale; the periods are
  // kept.
  if (ForceRatio >= 0.) alpha = beta = ForceRatio;
  SoundObjectInstance& in = (*p_Instance)[k];
  in.alpha = alpha;
  in.beta = beta;
  in.periods = static_cast<int16_t>(std::clamp<int32_t>(periods, 0, 32767));
}

// The reference duration of a striated or first-line object, 0 when it has none.
double Reference(int32_t j) {
  // A note counts as 1000 ms. For prototypes, p_Tref comes before p_Dur, and values of 3 ms or
  // less count as none, which also keeps them out of the divisions.
  if (j >= SIMPLENOTE) return 1000.;
  if (!IsSlot(j)) return 0.;
  if ((*p_Tref)[j] > 3) return (*p_Tref)[j];
  if ((*p_Dur)[j] > 3) return (*p_Dur)[j];
  return 0.;
}

// Lines dated by the metronome, and the first line in smooth time.
ReturnCode SizeByColumns(int32_t nseq, const PhaseCell* cells, int32_t count, int nature) {
  for (int32_t c = 1; c < count && cells[c] != -1; ++c) {
    const int32_t k = cells[c];
    // Cells 0 and 1 (a continuation and a silence) have no ratio of their own to store.
    if (k <= 1) continue;
    if (!ValidInstance(k)) return ABORT;
    int32_t next = c + 1;
    while (next < count && cells[next] == 0) ++next;
    // A run that reaches the end of the table is measured to its last cell, so an object standing
    // in that cell gets 0 beats.
    if (next >= count) next = count - 1;
    int32_t periods = 1;
    double alpha = 0., beta = 0.;
    const int32_t j = (*p_Instance)[k].object;
    if (j > 0) {
      // Columns to positions to beats: 6 columns with Kpress 2 and Ratio 4 are 12 positions, or 3
      // beats.
      const double beats = static_cast<double>(next - c) * Kpress / Ratio;
      if (nature == 1) {
        const double reference = Reference(j);
        // The length comes from the column dates: from 2000 to 3500 ms with a reference of 1000,
        // alpha is 1.5.
        alpha = (beats > 0. && reference > 0.) ? static_cast<double>(T(next)) - T(c) : 0.;
        if (reference > 0.) alpha /= reference;
      } else {
        if (Qclock < 1.) {
          Diagnose("Err. Calculate_alpha(). Qclock < 1");
          return ABORT;
        }
        if (Pclock > 0.) {
          // Milliseconds per beat: Pclock 1 and Qclock 2 give 500, so a note of 3 beats gets alpha
          // 1.5.
          const double b = 1000. * Pclock / Qclock;
          if (j >= SIMPLENOTE) alpha = b * beats / 1000.;
          else if (IsSlot(j) && (*p_Tref)[j] > 3) alpha = b * beats / (*p_Tref)[j];
          else if (IsSlot(j) && (*p_Dur)[j] > 3) alpha = b * beats / (*p_Dur)[j];
          else alpha = beats;
        } else {
          // With no clock period, each beat counts as one reference duration.
          alpha = beats;
        }
      }
      DilationRules(j, beats, &alpha, &beta, &periods);
    }
    Store(k, alpha, beta, periods);
  }
  (void)nseq;
  return OK;
}

// The reference duration (v) and the weight (u) of an object in smooth time. A
// prototype of no duration weighs 1 and counts 1000 ms, like a note.
void SmoothReference(int32_t j, double* v, double* u) {
  *v = 1000.;
  *u = 1.;
  if (j >= SIMPLENOTE || !IsSlot(j)) return;
  const int32_t dur = (*p_Dur)[j], tref = (*p_Tref)[j];
  if (dur > 0) *v = dur;
  // An object longer than its reference period asks for more room: a p_Dur of 2000 with a p_Tref
  // of 1000 weighs 2.
  if (dur > 3 && tref > 3) *u = static_cast<double>(dur) / tref;
}

// The other lines in smooth time: each span between dated columns shared among its
// objects by their weights.
ReturnCode SizeBySpans(int32_t nseq, int32_t nmax, int32_t maxseq, int32_t last, const PhaseCell* cells, int32_t count,
                Hdl<char> dated) {
  // A line below nmax may look for its closing date past the last column, up to maxseq.
  const int32_t L = (nseq < nmax && maxseq > last) ? maxseq : last;
  auto cell = [&](int32_t c) -> int32_t {
    // Past the last column the line reads as silence, so the final span can still be shared out.
    if (c > last) return 1;
    return c < count ? cells[c] : -1;
  };
  auto next = [&](int32_t c) -> int32_t {
    if (c >= last) return c + 1;
    int32_t n = c + 1;
    while (n < last && n < count && cells[n] == 0) ++n;
    return n;
  };
  auto isDated = [&](int32_t c) {
    return dated != nullptr && c >= 0 && c < HandleCount(dated) && (*dated)[c] != 0;
  };
  // Cell 1 is answered without its instance: a silence is object 1 and takes its share of time
  // like the others.
  auto objectOf = [&](int32_t k) -> int32_t { return k == 1 ? 1 : (*p_Instance)[k].object; };
  // An object that runs past the end of a span, kept with its true start date until the span where
  // it ends.
  struct Carried {
    bool on = false;
    int32_t k = 0, j = 0;
    double start = 0.;
  } carried;

  int32_t s = 1;
  while (s <= last && cell(s) <= 0) ++s;
  if (s > last) return OK;
  for (;;) {
    int32_t e = -1;
    // Columns dated no later than s are passed over, so the span is positive. When none is left,
    // the rest of the line isn't sized.
    for (int32_t c = s + 1; c <= L; ++c)
      if (isDated(c) && T(c) - T(s) > 0) {
        e = c;
        break;
      }
    if (e < 0) return OK;
    const double span = static_cast<double>(T(e)) - T(s);
    // Weights.
    double total = 0.;
    for (int32_t c = s; c < e;) {
      // An object running past e weighs only for its part inside the span.
      const int32_t n = std::min(next(c), e);
      const int32_t k = cell(c);
      if (k == -1) break;
      if (k >= 1 && !ValidInstance(k)) return ABORT;
      // A 0 at the start of a span belongs to the carried object, which must be weighed here
      // because the allocation below gives it time too.
      const int32_t j = k == 0 ? (carried.on && c == s ? carried.j : 0) : objectOf(k);
      if (j > 0) {
        double v, u;
        SmoothReference(j, &v, &u);
        total += u * static_cast<double>(n - c) * Kpress / Ratio;
      }
      c = n;
    }
    // Guards the division by total: a span holding nothing but objects of no weight is left alone.
    if (total > 0.) {
      // Allocation.
      double d = T(s);
      for (int32_t c = s; c < e;) {
        const int32_t nz = next(c);
        const bool goesOn = nz > e && nz <= last;
        const int32_t n = std::min(nz, e);
        const int32_t cellValue = cell(c);
        if (cellValue == -1) break;
        const bool continued = cellValue == 0;
        if (continued && !(carried.on && c == s)) {
          c = n;
          continue;
        }
        const int32_t k = continued ? carried.k : cellValue;
        const int32_t j = continued ? carried.j : objectOf(k);
        const double beats = static_cast<double>(n - c) * Kpress / Ratio;
        if (j <= 0) {
          if (k > 1) (*p_Instance)[k].alpha = 0.;
          if (continued && !goesOn) carried.on = false;
          c = n;
          continue;
        }
        double v, u;
        SmoothReference(j, &v, &u);
        // Two notes of 1 and 3 beats in a span of 2000 ms make a total of 4 and get 0.5 and 1.5,
        // that is 500 and 1500 ms.
        double alpha = u * span * beats / v / total;
        // The last object takes what is left up to T(e), which absorbs the fractions truncated
        // from d along the way.
        if (n == e && !goesOn) alpha = (static_cast<double>(T(e)) - d) / v;
        int32_t target = k;
        bool endsHere = false;
        double endDate = d + v * alpha;
        if (continued) {
          if (!goesOn) {
            endDate = T(s) + v * alpha;
            // The ratio must cover all spans crossed: begun at 1500 and ending at 2400 with v
            // 1000, it is 0.9, replacing the partial ratio stored in the first span.
            alpha = (endDate - carried.start) / v;
            d = endDate;
            endsHere = true;
            carried.on = false;
          } else {
            // Still running at the end of this span: the interim ratio goes to instance 0, so the
            // object's own entry isn't overwritten.
            target = 0;
          }
        } else if (goesOn) {
          carried = Carried{true, k, j, d};
        }
        // A silence dates the column where it ends if that has no date yet. Such a column lies
        // before e, so the spans of this line don't change, but a later call given the same table
        // can use it as an anchor.
        if (j == 1 && !isDated(n) && p_T != nullptr && n < HandleCount(p_T) && n < HandleCount(dated)) {
          (*p_T)[n] = Date(endDate);
          (*dated)[n] = 1;
        }
        if (alpha < 0.) alpha = 0.;
        // Moves by the time allotted, before DilationRules changes alpha: an object that refuses
        // its ratio doesn't shift those after it.
        if (!endsHere) d += std::trunc(v * alpha);
        int32_t periods = 1;
        double beta = alpha;
        DilationRules(j, beats, &alpha, &beta, &periods);
        Store(target, alpha, beta, periods);
        c = n;
      }
    }
    // e becomes the new s, which is where a carried object is looked for.
    s = e;
  }
}

}  // namespace

ReturnCode Calculate_alpha(int32_t nseq, int32_t nmax, int32_t maxseq, int32_t lastcolumn, int nature, Hdl<char> dated) {
  // Entries 0 and 1 are cleared next, so both must exist.
  if (p_Instance == nullptr || HandleCount(p_Instance) < 2) return ABORT;
  (*p_Instance)[0].alpha = (*p_Instance)[1].alpha = 0.;
  int32_t count = 0;
  const PhaseCell* cells = LineCells(nseq, &count);
  if (cells == nullptr) return OK;
  bool any = false;
  for (int32_t c = 1; c < count && cells[c] != -1; ++c)
    if (cells[c] > 0) any = true;
  if (!any) return OK;
  if (Ratio <= 0.) {
    Diagnose("Err. Calculate_alpha(). Ratio <= 0");
    return ABORT;
  }
  if (nature == 1 || nseq == 0) return SizeByColumns(nseq, cells, count, nature);
  return SizeBySpans(nseq, nmax, maxseq, lastcolumn, cells, count, dated);
}

// Fits a cyclic object into its time by stretching its material, changing the number of periods,
// or both. With dur 1000, P 500, B 1000, h 0, count 4 and alpha 6, room is 3000 and beta 2. If
// p_AlphaMax is 1.5, beta stops there and n becomes (6000 / 1.5 - 1000) / 500 = 6; alpha is 6
// either way.
int FixDilationRatioInCyclicObject(int32_t j, double count, double* p_alpha, double* p_beta, int32_t* p_periods) {
  *p_beta = *p_alpha;
  if (j >= SIMPLENOTE) return 1;
  double P = 0., B = 0.;
  if (!IsSlot(j) || *p_alpha <= 1. || (*p_PeriodMode)[j] == kNoPeriod || GetPeriod(j, 1., &P, &B) != 1) return 0;
  const double dur = (*p_Dur)[j];
  // The pivot is a position in ms, or else a per cent of the duration: 25 of 800 ms is 200.
  double h = (*p_PivMode)[j] != 0 ? static_cast<double>((*p_PivPos)[j]) : dur * (*p_PivPos)[j] / 100.;
  if (PlayFromInsertionPoint) h = 0.;
  double n = count;
  const double room = B - h + n * P;
  const Rescaling r = ClassOf(j);
  bool recompute = false;
  if (r == Rescaling::kWithinLimits && room > 0.) {
    *p_beta = dur * *p_alpha / room;
    if (*p_beta > (*p_AlphaMax)[j]) {
      *p_beta = (*p_AlphaMax)[j];
      recompute = true;
    }
  } else if ((r == Rescaling::kFree || r == Rescaling::kExpandOnly) && (*p_PeriodMode)[j] != kModeMs && room > 0.) {
    *p_beta = dur * *p_alpha / room;
  } else {
    *p_beta = 1.;
    // Material that may not be stretched this way keeps its own speed, and the periods alone fill
    // the time.
    recompute = true;
  }
  if (recompute && *p_beta > 0.) {
    n = (dur * *p_alpha / *p_beta - B + h) / P;
    // Rounds to the nearest whole period, a half going down: 2.5 gives 2 and 2.6 gives 3.
    if ((*p_ForceIntegerPeriod)[j] == 1) n = (n - std::floor(n) > 0.5) ? std::ceil(n) : std::floor(n);
  }
  // Too short to divide by: the object gets no length and no periods.
  if (dur <= 3.) {
    *p_alpha = 0.;
    *p_periods = 0;
    return 1;
  }
  *p_alpha = (n * P + B) * *p_beta / dur;
  *p_periods = n >= 32767. ? 32767 : (n <= 0. ? 0 : static_cast<int32_t>(n));
  return 1;
}

namespace {

// A limit of prototype j in ms: the value itself, or a per cent of the duration d.
int32_t Limit(int32_t value, int8_t mode, int64_t d) {
  if (mode == kModeMs) return value;
  // Multiplied in 64 bits, as a per cent of a long duration can pass an int32 before the division:
  // 30 of 2000 ms is 600.
  const int64_t x = static_cast<int64_t>(value) * d / 100;
  return x >= Infpos ? Infpos : (x <= Infneg ? Infneg : static_cast<int32_t>(x));
}

// A null or short table is passed over.
void Put(Hdl<int32_t> table, int32_t c, int32_t value) {
  if (table != nullptr && c >= 0 && c < HandleCount(table)) (*table)[c] = value;
}

}  // namespace

// Works from beta, so per cent limits refer to the material once through and not to its
// repetitions. Infpos stands for no limit.
ReturnCode SetLimits(int32_t nseq, Hdl<int32_t> coverbeg, Hdl<int32_t> coverend, Hdl<int32_t> begingap,
              Hdl<int32_t> endgap, Hdl<int32_t> truncbeg, Hdl<int32_t> truncend) {
  int32_t count = 0;
  const PhaseCell* cells = LineCells(nseq, &count);
  if (cells == nullptr) return OK;
  for (int32_t c = 1; c < count && cells[c] != -1; ++c) {
    const int32_t k = cells[c];
    if (k <= 0) continue;
    if (k >= Maxevent || p_Instance == nullptr || k >= HandleCount(p_Instance)) {
      Diagnose("Err. SetLimits(). k >= Maxevent");
      return ABORT;
    }
    const SoundObjectInstance& in = (*p_Instance)[k];
    int32_t j = in.object;
    int64_t d;
    // A negative object number keeps its prototype's settings but has no duration, so its per cent
    // limits come to 0.
    if (j < 0) {
      j = -j;
      d = 0;
    } else if (j >= SIMPLENOTE) {
      d = static_cast<int64_t>(Date(1000. * in.beta));
    } else {
      d = IsSlot(j) ? static_cast<int64_t>(Date((*p_Dur)[j] * in.beta)) : 0;
    }
    const int32_t dd = d >= Infpos ? Infpos : static_cast<int32_t>(d);
    // Notes, silences and unknown objects have no properties to read: no limit on covering or
    // gaps, and truncation up to the whole duration.
    if (!(j >= 2 && j < SIMPLENOTE && IsPrototypeSlot(j))) {
      Put(coverbeg, c, Infpos);
      Put(coverend, c, Infpos);
      Put(begingap, c, Infpos);
      Put(endgap, c, Infpos);
      Put(truncbeg, c, dd);
      Put(truncend, c, dd);
      continue;
    }
    int32_t cb = (*p_CoverBeg)[j] == 0 ? Limit((*p_MaxCoverBeg)[j], (*p_CoverBegMode)[j], d) : Infpos;
    int32_t ce = (*p_CoverEnd)[j] == 0 ? Limit((*p_MaxCoverEnd)[j], (*p_CoverEndMode)[j], d) : Infpos;
    // Limits that together span the object restrict nothing: 600 and 400 on 1000 ms both become
    // Infpos.
    if (cb != Infpos && ce != Infpos && static_cast<int64_t>(cb) + ce >= d) cb = ce = Infpos;
    Put(coverbeg, c, cb);
    Put(coverend, c, ce);
    Put(begingap, c, (*p_ContBeg)[j] == 1 ? Limit((*p_MaxBegGap)[j], (*p_ContBegMode)[j], d) : Infpos);
    Put(endgap, c, (*p_ContEnd)[j] == 1 ? Limit((*p_MaxEndGap)[j], (*p_ContEndMode)[j], d) : Infpos);
    const int32_t tb = Limit((*p_MaxTruncBeg)[j], (*p_TruncBegMode)[j], d);
    const int32_t te = Limit((*p_MaxTruncEnd)[j], (*p_TruncEndMode)[j], d);
    // The limit counts only below the duration, so no more than the whole object can be cut.
    Put(truncbeg, c, ((*p_TruncBeg)[j] == 0 && tb < d) ? tb : dd);
    Put(truncend, c, ((*p_TruncEnd)[j] == 0 && te < d) ? te : dd);
  }
  return OK;
}

ReturnCode Fix(int32_t nseq, Hdl<int32_t> startdates, Hdl<int32_t> enddates, int nature) {
  int32_t count = 0;
  const PhaseCell* cells = LineCells(nseq, &count);
  if (cells == nullptr) return OK;
  // Only the first line in smooth time gives its silences and continuations an end date
  // extrapolated from what precedes them.
  const bool interpolate = nseq == 0 && nature == 0;
  double rate = 0.;
  // The bounds of the tables, taken once: a line may be as long as the item.
  const int32_t dates = p_T != nullptr ? HandleCount(p_T) : 0;
  const int32_t starts = startdates != nullptr ? HandleCount(startdates) : 0;
  const int32_t ends = enddates != nullptr ? HandleCount(enddates) : 0;
  auto dateOf = [&](int32_t c) { return c < dates ? (*p_T)[c] : 0; };
  // The next object column is found once per run of continuations, so that a long
  // run costs its length and not its square.
  int32_t next = 0;
  for (int32_t c = 1; c < count && cells[c] >= 0; ++c) {
    if (next <= c) {
      next = c + 1;
      while (next < count && cells[next] == 0) ++next;
    }
    const int32_t k = cells[c];
    int32_t start = dateOf(c), end = start;
    if (k >= 2) {
      if (k >= Maxevent || p_Instance == nullptr || k >= HandleCount(p_Instance)) {
        Diagnose("Err. Fix(). k >= Maxevent");
        return ABORT;
      }
      const SoundObjectInstance& in = (*p_Instance)[k];
      const int32_t j = in.object;
      if (j >= SIMPLENOTE) {
        // Shifted before the end is computed, so the note moves as a whole and keeps its length.
        RandomTime(&start, in.rndtime);
        end = Date(static_cast<double>(start) + std::trunc(1000. * in.alpha));
      } else if (j > 0 && IsSlot(j)) {
        // A pivot in per cent follows the stretched material through beta; one in ms stays as it
        // is.
        const double pivot = (*p_PivMode)[j] != 0
                                 ? static_cast<double>((*p_PivPos)[j])
                                 : std::trunc((*p_Dur)[j] * in.beta * (*p_PivPos)[j] / 100.);
        start = Date(static_cast<double>(dateOf(c)) - pivot);
        RandomTime(&start, in.rndtime);
        // Playing from the insertion point drops both the pivot and the random shift, though the
        // draw above has already been made.
        if (PlayFromInsertionPoint) start = dateOf(c);
        end = Date(static_cast<double>(start) + std::trunc((*p_Dur)[j] * in.alpha));
      }
    } else if (interpolate) {
      end = Date(start + rate * (next - c));
    }
    if (c < starts) (*startdates)[c] = start;
    if (c < ends) (*enddates)[c] = end;
    // Milliseconds per column, carried to the next cells: 1000 ms over 4 columns is 250, so a
    // silence of 2 columns after it ends 500 ms past its own date.
    if (interpolate) rate = next > c ? (static_cast<double>(end) - start) / (next - c) : 0.;
  }
  return OK;
}

int RandomTime(int32_t* p_date, int32_t range) {
  // Taken as an unsigned 16-bit value, so -1 would mean 65535. A range of 0 returns without
  // drawing, which leaves the random sequence untouched.
  const int32_t r = range & 0xFFFF;
  if (r == 0 || p_date == nullptr) return 1;
  float x = static_cast<float>(DrawRandom()) * 2.f * static_cast<float>(r) / 2147483648.f;
  // Folds the upper half of the scaled draw into negative shifts: with a range of 100, 150 becomes
  // -50 and 200 becomes -100.
  if (x > static_cast<float>(r)) x = static_cast<float>(r) - x;
  const double sum = static_cast<double>(*p_date) + static_cast<double>(x);
  *p_date = sum < 0. ? 0 : Date(sum);
  UsedRandom = 1;
  return 1;
}
