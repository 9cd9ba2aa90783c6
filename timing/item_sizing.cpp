// The sizing of an expanded item (positions, instances, lines, levels) and the
// estimate of the memory its phase diagram takes.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "platform/memory.h"
#include "timing/item_sizing.h"
#include "timing/item_timing.h"
#include "timing/polymetric_expansion.h"

namespace item_timing {

namespace {

// The tokens whose length follows the tempo. ScanItemSize gives each of them
// SymbolPositions(speed, scale) positions, while a token of TakesInstance counts one position at
// any tempo.
bool IsTimed(int32_t c) { return c == T3 || c == T9 || c == T25; }

// Tokens that take an instance of their own.
bool TakesInstance(int32_t c) {
  return c == T7 || c == T8 || (c >= T13 && c <= T20) || c == T26 || c == T29 || c == T35 || c == T37;
}

// The two per-level tables of a sizing attempt, freed with it.
struct LevelTables {
  // Both tables are indexed by brace level from 0 to maxnesting, hence the maxnesting + 1 entries.
  // The destructor frees them on each return, also when only one could be allocated.
  Hdl<int32_t> current = nullptr;   // the current line at each level
  Hdl<int32_t> highest = nullptr;   // the highest line used at each level and below
  ~LevelTables() {
    MyDisposeHandle(&current);
    MyDisposeHandle(&highest);
  }
};

}  // namespace

// Adds to *size without clearing it, so the caller passes a fresh ItemSize for each scan. Prod and
// Kpress must be settled before. Positions are summed over all fields, simultaneous ones too, so
// columns grows with each field of a brace.
ReturnCode ScanItemSize(TokenArray item, int32_t maxnesting, ItemSize* size) {
  LevelTables levels;
  levels.current = GiveSpaceFor<int32_t>(static_cast<int64_t>(maxnesting) + 1);
  levels.highest = GiveSpaceFor<int32_t>(static_cast<int64_t>(maxnesting) + 1);
  if (levels.current == nullptr || levels.highest == nullptr) return ABORT;
  (*levels.current)[0] = (*levels.highest)[0] = 0;
  // A symbol takes Prod * scale / speed positions and a column holds Kpress, so it is shorter than
  // a column when speed / scale > P. With Prod 12 and Kpress 4, P is 3: speed 4 gives 3 positions
  // and is compressed, speed 3 gives 4, exactly one column, and is not.
  const double P = Prod / Kpress;
  double speed = 1., scale = 1.;
  double w = Prod;
  bool compressed = speed / scale > P;
  int32_t level = 0;
  int64_t compressedRun = 0, outRun = 0;
  const int32_t words = item == nullptr ? 0 : HandleCount(item) - HandleCount(item) % 2;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t c = (*item)[i], v = (*item)[i + 1];
    if (c == kEndMark && v == kEndMark) break;
    if (IsTimed(c)) {
      size->positions += w;
      // A T3 of value 0 takes its time but neither an instance nor a symbol.
      if (!(c == T3 && v == 0)) {
        size->instances += 1.;
        size->symbols += compressed ? w : 1.;
      }
      if (compressed) {
        size->longestCompressed = std::max(size->longestCompressed, ++compressedRun);
      } else {
        compressedRun = 0;
      }
      // T9 leaves the run of out-time objects open; T3, T25 and a comma end it.
      if (c != T9) outRun = 0;
      continue;
    }
    if (c == T7) size->longestOutTime = std::max(size->longestOutTime, ++outRun);
    if (TakesInstance(c)) {
      size->positions += 1.;
      size->instances += 1.;
      size->symbols += 1.;
      // Under compression such a token neither lengthens nor ends the run of compressed symbols.
      if (!compressed) compressedRun = 0;
      continue;
    }
    if (c == T0) {
      switch (v) {
        case kSignOpenBrace:
        case kSignBufferOpen:
          // The level is checked before the tables are written, as they end at maxnesting. A new
          // level starts on the current line of the enclosing field, so its first field needs no
          // line of its own.
          if (++level > maxnesting) {
            if (Beta) Alert1("Err. PolyMake(). level > maxlevel");
            return ABORT;
          }
          (*levels.current)[level] = (*levels.highest)[level] = (*levels.current)[level - 1];
          size->maxlevel = std::max<int64_t>(size->maxlevel, level);
          continue;
        case kSignCloseBrace:
        case kSignBufferClose:
          compressedRun = 0;
          if (level > 0) {
            (*levels.highest)[level - 1] = std::max((*levels.highest)[level - 1], (*levels.highest)[level]);
            --level;
          }
          continue;
        case kSignComma: {
          compressedRun = 0;
          outRun = 0;
          int32_t& highest = (*levels.highest)[level];
          if (highest < INT32_MAX) ++highest;
          (*levels.current)[level] = highest;
          size->minconc = std::max<int64_t>(size->minconc, highest);
          size->symbols += 1.;
          continue;
        }
        case kSignTie:
          ++size->ties;
          break;
        case kSignSpeed:
        case kSignInverseSpeed:
        case kSignScale:
        case kSignInverseScale: {
          // The sign counts only with its two T1 pairs behind it; otherwise the tempo in force
          // stays. Adding 4 here and 2 in the loop passes over all six words.
          if (i + 5 >= words || (*item)[i + 2] != T1 || (*item)[i + 4] != T1) break;
          const double x = NumberValue((*item)[i + 3], (*item)[i + 5]);
          i += 4;
          switch (v) {
            case kSignSpeed:
              // A speed of 0 has no duration to size.
              if (!(x > 0.)) return ABORT;
              speed = x;
              break;
            case kSignInverseSpeed:
              if (x < 1.) return ABORT;
              speed = 1. / x;
              break;
            case kSignScale:
              scale = x;
              break;
            default:
              // An inverse too small for InvMaxTempo becomes scale 0, for which SymbolPositions
              // gives 0 positions.
              scale = (x > 0. && 1. / x >= InvMaxTempo) ? 1. / x : 0.;
              break;
          }
          w = SymbolPositions(speed, scale);
          // Scale 0 is tested first, so the quotient is formed only with a nonzero divisor.
          compressed = scale == 0. || speed / scale > P || speed / scale == 0.;
          continue;
        }
        default:
          break;
      }
    }
    if (!compressed) compressedRun = 0;
  }
  // Until here minconc was the highest line index, counted from 0; now it is a number of lines.
  size->minconc += 1;
  size->columns = size->positions / Kpress;
  return OK;
}

// Changes the counts in *size, so it runs once for each scan. Each tie takes a line of its own,
// and the longest runs of out-time and compressed objects are added in full: 3 lines, 1 tie and
// runs of 2 and 5 give minconc 4 and maxconc 12.
ReturnCode FitInMemory(ItemSize* size, Dialogue* d) {
  size->minconc += size->ties;
  size->maxlevel += 1;
  size->maxconc = size->minconc + size->longestOutTime + size->longestCompressed + 1;
  // Checked before the casts below: lines and levels are stored as int16_t and would wrap beyond
  // 32767.
  if (size->maxconc > kMaxLines || size->maxlevel > kMaxLines) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Can't create %ld lines in the phase diagram. Limit: %ld",
                  static_cast<long>(std::max(size->maxconc, size->maxlevel)), static_cast<long>(kMaxLines));
    Alert1(text);
    return 0;
  }
  Minconc = static_cast<int16_t>(size->minconc);
  Maxlevel = static_cast<int16_t>(size->maxlevel);
  const double columns = size->columns;
  double affordable = kMaxColumns;
  // An item at or beyond kMaxColumns skips the estimate and the questions here and goes straight
  // to RaiseQuantization.
  if (columns < kMaxColumns) {
    for (;;) {
      // Set anew on each pass, so a return from inside the loop leaves the line count just tried.
      Maxconc = static_cast<int16_t>(size->maxconc);
      if (TempMemory || AskedTempMemory || FixedMaxQuantization) return OK;
      // A small diagram is accepted without asking for memory: 12 lines of 1500 columns make 18000
      // cells and pass, 1700 columns make 20400 and do not.
      if (columns <= 10000. && static_cast<double>(size->maxconc) * columns <= 20000.) return OK;
      Size growth = 0;
      const double memory = static_cast<double>(plat::HeapLargestBlock(&growth)) + static_cast<double>(growth);
      const double Q = std::floor(memory / kBytesPerColumn);
      const double lines = static_cast<double>(size->maxconc);
      // With fewer than about 40 lines the memory alone sets the limit. With 7,000,000 bytes, Q is
      // 100000; 50 lines give 80000, so fewer lines are tried, and 39 give 102564, which settles
      // on Q.
      if (std::floor(Q * 40. / lines) > Q) {
        affordable = Q;
        break;
      }
      // Only the lines reserved for compressed symbols can be given up, so the loop ends after at
      // most longestCompressed steps. If this floor is 45 lines in the same example, 88888 columns
      // are affordable.
      if (size->maxconc <= size->longestOutTime + size->minconc + 1) {
        affordable = std::floor(Q * 40. / lines);
        break;
      }
      --size->maxconc;
    }
    if (columns <= affordable) return OK;
    // Without a working quantization the user is asked to use one. Declining, or cancelling
    // without confirming the abort, keeps the large item as it is.
    if (!QuantizeOK || !(Pclock > 0.)) {
      const int a = Answer("Item is large. Use quantization", 'Y');
      if (a == ABORT) return Answer("Do you really want to abort this job", 'N') == YES ? ABORT : OK;
      if (a != YES) return OK;
    } else {
      for (;;) {
        const int a = Answer(d->corrected ? "Quantization value must be reduced again, as the estimation proved "
                                            "wrong. Fix"
                                          : "Item is large. Change quantization",
                             'Y');
        if (a == YES) break;
        if (a == NO) return OK;
        // A cancel here too ends the job: asked again, it would be cancelled again.
        if (Answer("Do you really want to abort this job", 'N') != NO) return ABORT;
      }
    }
  }
  // Needed for the path that skipped the loop, where Maxconc has not been set yet.
  Maxconc = static_cast<int16_t>(size->maxconc);
  return RaiseQuantization(columns, affordable, d);
}

}  // namespace item_timing
