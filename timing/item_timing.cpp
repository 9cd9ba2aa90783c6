/*
 * Expands an item's polymetric structure in place and measures the result, so that the phase
 * diagram can be dimensioned. PolyMake copies the item to a work buffer, checks its braces,
 * applies serial tools and expands it back into the item. It then derives Prod from the tempo
 * signs and repeats compression, scan and memory check until the settings no longer change. The
 * results stay in globals, which ShowDuration and SymbolPositions read, so both depend on the
 * latest PolyMake call. The order matters: Prod needs the expanded duration, the scan needs Prod
 * and Kpress, and Maxevent needs the final Maxconc.
 */
#include "timing/item_timing.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>
#include "core/memory.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/item_printer.h"
#include "grammar/rewriting.h"
#include "grammar/serial_tools.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_sizing.h"
#include "timing/polymetric_expansion.h"
#include "timing/selection_expansion.h"

// Pduration / Qduration is the item's duration as a fraction. Prod is the number of uncompressed
// positions of a symbol at speed 1 and scale 1, and Kpress the number of positions in one column.
double Pduration, Qduration, Prod, Ratio, Kpress;
int32_t Maxevent;
int16_t Minconc, Maxconc, Maxlevel;
// 1 once PolyMake has expanded the item and computed Prod; a call that fails earlier leaves it 0.
int16_t POLYconvert;
// 1 only after a PolyMake call that succeeded with an expansion small enough to display.
int OkShowExpand;
// When set, FitInMemory accepts an item below kMaxColumns without estimating memory or asking.
int FixedMaxQuantization;

// Qduration and Kpress are divisors, so they rest at 1 and not 0.
void InitItemTiming() {
  Pduration = 0.;
  Qduration = 1.;
  Prod = 1.;
  Ratio = 0.;
  Kpress = 1.;
  Maxevent = 0;
  Minconc = Maxconc = 0;
  Maxlevel = 1;
  POLYconvert = 0;
  OkShowExpand = 0;
  NotSaidKpress = 1;
  ToldAboutPianoRoll = 0;
  FixedMaxQuantization = 0;
  Quantization = 10;
  QuantizeOK = 1;
  SetUpTime = 100;
}

namespace {

// x as the ratio n/d it stands for: a whole number over 1, or 1 over the whole number
// whose inverse it is.
void AsRatio(double x, double* n, double* d) {
  *n = x;
  *d = 1.;
  // Zero and values from 1 up keep the form x over 1.
  if (!(x > 0. && x < 1.)) return;
  const double inverse = Round(1. / x);
  // A third has the inverse 3 and becomes 1/3. For 0.75 the rounded inverse is 1, the product
  // misses 1 by 0.25, and it stays 0.75 over 1.
  if (inverse >= 1. && std::fabs(inverse * x - 1.) < 1e-12) {
    *n = 1.;
    *d = inverse;
  }
}

}  // namespace

// The length of one symbol in positions, 0 when either factor is not positive. With Prod 12, scale
// 1/3 and speed 2 it is (12 * 1 * 1) / (3 * 2) = 2.
double SymbolPositions(double speed, double scale) {
  if (!(speed > 0.) || !(scale > 0.)) return 0.;
  double sn = 0., sd = 1., vn = 0., vd = 1.;
  AsRatio(scale, &sn, &sd);
  AsRatio(speed, &vn, &vd);
  // Whole numbers multiplied first: the one division rounds the exact quotient.
  return (Prod * sn * vd) / (sd * vn);
}

int ShowDuration(int store) {
  // No duration means no expanded item to describe, which is not a failure.
  if (Pduration <= 0.) return 1;
  char line[kMessageSize];
  char piece[kMessageSize];
  if (Qduration > 1.)
    std::snprintf(line, sizeof line, "Dur = %.0f/%.0f = %.1f ticks", Pduration, Qduration, Pduration / Qduration);
  else
    std::snprintf(line, sizeof line, "Dur = %.0f ticks", Pduration);
  // A piece joins the line only when the line stays within 199 characters.
  auto append = [&](const char* p) {
    // A piece that would not fit is left out whole; a shorter one after it may still join.
    if (std::strlen(line) + std::strlen(p) <= 199) std::strcat(line, p);
  };
  if (Ratio != Prod) {
    // The bound keeps the value within a 32-bit unsigned integer, as a larger double could not be
    // converted.
    if (Ratio < 4294967295.)
      std::snprintf(piece, sizeof piece, "  Ratio = %u", static_cast<unsigned>(Ratio));
    else
      std::snprintf(piece, sizeof piece, "   Ratio = %.0f", Ratio);
    append(piece);
  }
  std::snprintf(piece, sizeof piece, "  Prod = %.0f", Prod);
  append(piece);
  std::snprintf(piece, sizeof piece, "  [%ld objects]", static_cast<long>(Maxevent));
  append(piece);
  if (Kpress > 1.) std::snprintf(piece, sizeof piece, "  Comp = %.0f", Kpress);
  else std::snprintf(piece, sizeof piece, "  (no compression)");
  append(piece);
  ShowMessage(store, wMessage, line);
  return 1;
}

namespace {

using item_timing::Dialogue;
using item_timing::ItemSize;

// The buffers get max(n, 30) + 20 words: 50 for an item of 8 words, 120 for one of 100.
constexpr int32_t kMinWork = 30;
constexpr int32_t kWorkSlack = 20;
constexpr int32_t kCountedShort = 16;   // the item's capacity is counted this many words short
constexpr double kMaxInstances = 2147483647.;
constexpr int kMaxSymbolsShown = 500;
constexpr double kMaxPositionsShown = 100.;

// PolyOn for the life of the object.
struct Expanding {
  // The destructor lowers the flag on each way out of PolyMake. Copying is barred because the end
  // of a copy would lower it too early.
  Expanding() { PolyOn = 1; }
  ~Expanding() { PolyOn = 0; }
  Expanding(const Expanding&) = delete;
  Expanding& operator=(const Expanding&) = delete;
};

// Frees the buffer on each return. The handle is passed by address to the steps that fill or
// rebuild it, so the one freed is the current one.
struct WorkBuffer {
  TokenArray h = nullptr;
  ~WorkBuffer() { MyDisposeHandle(&h); }
};

// Tokens are pairs of code and value, so an odd last word is left out; null counts as empty.
int32_t Words(TokenArray a) {
  if (a == nullptr) return 0;
  const int32_t n = HandleCount(a);
  return n - n % 2;
}

bool IsSerialTool(int32_t c, int32_t v) {
  return (c == T12 && (v == 21 || v == 22 || v == 24)) || c == T39;
}

// The number after the tempo sign at word i, or -1 when it is missing.
double MarkerNumber(TokenArray a, int32_t words, int32_t i) {
  // Two T1 pairs with values from 0 up must follow the sign. The result -1 therefore can't be
  // confused with a real number, not even 0.
  if (i + 5 >= words || (*a)[i + 2] != T1 || (*a)[i + 4] != T1 || (*a)[i + 3] < 0 || (*a)[i + 5] < 0) return -1.;
  return NumberValue((*a)[i + 3], (*a)[i + 5]);
}

// Step 4: serial tools and brace levels. The deepest level reached at a close
// brace (at least 2) in *p_maxnest; 0 after the message for unbalanced or too
// deeply nested braces.
ReturnCode ScanStructure(TokenArray work, int32_t* p_maxnest) {
  const int32_t words = Words(work);
  int32_t level = 0, maxnest = 2;
  bool balanced = true;
  // Counted afresh for each item; PolyMake applies the serial tools only when it is above 0.
  NeedZouleb = 0;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t c = (*work)[i], v = (*work)[i + 1];
    if (c == kEndMark && v == kEndMark) break;
    if (IsSerialTool(c, v)) ++NeedZouleb;
    if (c != T0) continue;
    if (v == kSignOpenBrace || v == kSignBufferOpen) {
      ++level;
    } else if (v == kSignCloseBrace || v == kSignBufferClose) {
      // The depth is taken before the level drops, so {a{b{c}}} gives 3.
      maxnest = std::max(maxnest, level);
      // The flag is needed beside the final level: "}{" goes to -1 and back to 0, and would pass a
      // test of the end value alone.
      if (--level < 0) balanced = false;
    }
  }
  if (!balanced || level != 0) return TellUnbalancedBraces();
  if (maxnest > kMaxBraceNesting) return TellTooDeeplyNested();
  *p_maxnest = maxnest;
  return OK;
}

// Step 5: the serial tools, field after field, until the whole item was rebuilt.
ReturnCode ApplySerialTools(TokenArray* p_work) {
  if (ShowMessages) ShowMessage(0, wMessage, "Applying serial tools…"_mr);
  int level = 0;
  int32_t pos = 0;
  // Zouleb keeps its place in level and pos between calls; a level below 0 means the whole item
  // was treated. The guard is compared with the current length, as the item may change size on the
  // way.
  for (int32_t guard = 0; level >= 0; ++guard) {
    if (guard > LengthOf(p_work) + 2) break;   // every call moves on or ends a level
    const int r = Zouleb(p_work, &level, &pos, 0, 0, 0, 0, 0, -1);
    if (r != OK) return r;
  }
  if (ShowMessages && Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  return OK;
}

// Step 9: Prod, the least common multiple of the duration's denominator, the first
// scale and every speed, compared with the 32-bit bound; and the longest symbol in
// positions.
void PositionsPerBeat(TokenArray item, double* p_longest, double* p_f) {
  // The first walk finds f, the scale at the first timed token, because the multiples of the
  // second walk are built on it. Qduration must already be that of the expanded item.
  const int32_t words = Words(item);
  // The scale in force at the first timed token: 1 when there is none, when it is
  // 0, or when nothing is timed.
  double f = 1., scaleInForce = 1.;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t c = (*item)[i], v = (*item)[i + 1];
    if (c == kEndMark && v == kEndMark) break;
    if (c == T3 || c == T9 || c == T25) {
      f = scaleInForce;
      break;
    }
    if (c == T0 && (v == kSignScale || v == kSignInverseScale)) {
      const double x = MarkerNumber(item, words, i);
      if (x > 0.) scaleInForce = v == kSignScale ? x : 1. / x;
      else if (x == 0.) scaleInForce = 1.;
      i += 4;
    }
  }
  bool overflow = false;
  // A multiple that could not be made, or that passes the bound, leaves Prod as it was.
  auto lcm = [&](double a, double b) {
    // After the first failure no more multiples are tried, so the user is told once and Prod keeps
    // its last good value.
    if (overflow) return;
    int flag = 0;
    const double t = LCM(a, b, &flag);
    // Written as a negation so that a result that is not a number is refused too.
    if (flag || !(t >= 1.) || t >= kRatioBound) {
      TellComplex();
      overflow = true;
      return;
    }
    Prod = t;
  };
  Prod = 1.;
  lcm(f, Qduration);
  double h = 1., scale = 1., m = 0.;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t c = (*item)[i], v = (*item)[i + 1];
    if (c == kEndMark && v == kEndMark) break;
    if (c != T0 || !(v == kSignSpeed || v == kSignInverseSpeed || v == kSignScale || v == kSignInverseScale)) continue;
    const double x = MarkerNumber(item, words, i);
    i += 4;
    if (x < 0.) continue;
    switch (v) {
      case kSignSpeed:
        if (!(x > 0.)) continue;
        h = f * x;
        m = std::max(m, scale / h);
        {
          // Common factors are removed first, to keep Prod small. With f 1, scale 4 and speed 6
          // the divisor is 2 and Prod must be a multiple of 3: from 4 it becomes 12, and the
          // symbol takes 12 * 4 / 6 = 8 positions.
          const double g = GCD(h, scale);
          lcm(Prod, h / std::max(1., g));
        }
        break;
      case kSignInverseSpeed:
        if (!(x > 0.)) continue;
        h = f / x;
        m = std::max(m, scale / h);
        // A slowed symbol needs a larger Prod only when the scale shortens it more than the speed
        // lengthens it. With f 1, scale 1/6 and inverse speed 3, h / scale is 2, and Prod must be
        // even for the symbol to fill whole positions.
        if (scale != 0. && h / scale > 1.) lcm(Prod, h / scale);
        break;
      case kSignScale:
        // A scale alone makes no multiple; it enters Prod with the next speed sign. The longest
        // symbol is still updated, with the speed in force.
        scale = x;
        m = std::max(m, scale / h);
        break;
      default:
        scale = x > 0. ? 1. / x : 0.;
        m = std::max(m, scale / h);
        break;
    }
  }
  *p_longest = m * Prod / f;
  *p_f = f;
}

// Step 15.
int Finish(const ItemSize& size, double* p_maxseqapprox) {
  // Runs after FitInMemory, whose final Maxconc is added here: 23 instances, the initial 3
  // included, and 12 lines give 36. The sum is a double, so an excessive count is seen and capped
  // before the cast.
  const double instances = size.instances + Maxconc + 1;
  Maxevent = instances >= kMaxInstances ? INT32_MAX : static_cast<int32_t>(instances);
  *p_maxseqapprox = size.positions + 1.;
  if (ShowMessages) ShowDuration(1);
  if (instances >= kMaxInstances) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Can't create %ld sound-objects. Limit: %ld", 2147483647L, 2147483647L);
    Alert1(text);
    return 0;
  }
  return OK;
}

}  // namespace

// The item is rewritten in place and its handle resized, so after a failure it may be partly
// overwritten.
ReturnCode PolyMake(TokenArray* p_item, double* p_maxseqapprox, int mergesilences) {
  double dummy = 0.;
  if (p_maxseqapprox == nullptr) p_maxseqapprox = &dummy;
  if (CheckEmergency() != 1) return ABORT;
  // Cleared before the first check of the item, so that a call refused early does not leave the
  // figures of the item before it.
  Pduration = 0.;
  Qduration = 1.;
  OkShowExpand = 0;
  POLYconvert = 0;
  Prod = Ratio = Kpress = 1.;
  Maxevent = 3;
  *p_maxseqapprox = 10.;
  if (p_item == nullptr || *p_item == nullptr) return ABORT;
  const int32_t n = LengthOf(p_item);
  // Less than one token pair: nothing to expand.
  if (n < 2) return 0;

  WorkBuffer work;
  // Computed in 64 bits, as the slack could overflow an int32_t for a very long item.
  const int64_t workWords = static_cast<int64_t>(std::max(n, kMinWork)) + kWorkSlack;
  work.h = GiveSpaceFor<int32_t>(workWords);
  if (work.h == nullptr) return ABORT;
  if (MySetHandleSize(p_item, static_cast<Size>(workWords * static_cast<int64_t>(sizeof(int32_t)))) != OK)
    return ABORT;

  const Expanding expanding;
  if (ShowMessages) ShowMessage(1, wMessage, "Interpreting structure…"_mr);
  // From here on the steps read the structure from the work buffer. Each result other than OK is
  // returned as 0, also an abort.
  if (PrintArg(0, 0, 0, 0, 0, 1, stdout, wData, &work.h, p_item) != OK) return 0;

  int32_t maxnest = 2;
  int r = ScanStructure(work.h, &maxnest);
  if (r != OK) return r;
  if (NeedZouleb > 0) {
    r = ApplySerialTools(&work.h);
    if (r != OK) return r;
    // The depth was counted before the serial tools rebuilt the item. The scan aborts on a level
    // beyond maxnest, so one more is allowed.
    ++maxnest;
  }
  // The expansion writes into the item while it reads the work buffer.
  if (MySetHandleSize(p_item, MyGetHandleSize(work.h)) != OK) return ABORT;
  // The 16 words held back remain as real room behind the capacity that CheckSize and PolyExpand
  // are given.
  int32_t capacity = HandleCount(*p_item) - kCountedShort;

  if (ShowMessages) ShowMessage(0, wMessage, "Expanding polymetric expression…"_mr);
  const int32_t words = Words(work.h);
  // Skipped when object mode or the need for an alphabet is already set; the first token found
  // settles it.
  for (int32_t i = 0; i + 1 < words && !ObjectMode && !NeedAlphabet; i += 2) {
    const int32_t c = (*work.h)[i], v = (*work.h)[i + 1];
    if (c == kEndMark && v == kEndMark) break;
    if ((c == T3 && v > 1) || (c == T7 && v < kSimpleNoteBase)) {
      NeedAlphabet = 1;
      ObjectTry = ObjectMode = 0;
    }
  }

  // The item's head (numbers and "+" signs) stays in front of the expansion.
  int32_t src = 0;
  bool plus = false;
  // The head is copied at the same positions, so src serves both as the place to read on and as
  // the first place to write.
  while (src + 1 < words && ((*work.h)[src] == T1 || ((*work.h)[src] == T0 && (*work.h)[src + 1] == kSignPlus))) {
    if ((*work.h)[src] == T0) plus = true;
    (**p_item)[src] = (*work.h)[src];
    (**p_item)[src + 1] = (*work.h)[src + 1];
    src += 2;
  }
  int32_t outpos = src;
  // A head with a "+" must be followed by a speed sign. When the item has none, a six-word one is
  // put in, and writing then runs 6 words ahead of reading.
  if (plus && !(src + 1 < words && (*work.h)[src] == T0 && (*work.h)[src + 1] == kSignSpeed)) {
    const int32_t marker[6] = {T0, kSignSpeed, T1, 0, T1, 1};
    if (CheckSize(outpos + 6, &capacity, p_item) != 1) return ABORT;
    for (int32_t k = 0; k < 6; ++k) (**p_item)[outpos + k] = marker[k];
    outpos += 6;
  }

  double durp = 0., durq = 1.;
  char fixed = 0, objects = 0;
  r = PolyExpand(work.h, p_item, outpos, &capacity, &src, &durp, &durq, 1., &fixed, &objects, 1., mergesilences);
  // Three results count as success: OK and the two that tell how the expression was expanded.
  // Others leave the duration at 0 over 1.
  if (r != OK && r != kExpandedOneField && r != kExpandedBracesOptional) return r;

  Pduration = durp;
  Qduration = durq;
  double longest = 0., f = 1.;
  PositionsPerBeat(*p_item, &longest, &f);
  POLYconvert = 1;
  Ratio = Prod;

  // Kept outside the loop, so that a second round knows the user already set a quantization and
  // words its question accordingly.
  Dialogue dialogue;
  ItemSize size;
  for (;;) {
    r = item_timing::Compress(&dialogue);
    if (r != OK) return r;
    // The scan adds to its counts, so a repeated pass must start from empty ones.
    size = ItemSize{};
    r = item_timing::ScanItemSize(*p_item, maxnest, &size);
    if (r != OK) return r;
    r = item_timing::FitInMemory(&size, &dialogue);
    // The settings were changed: Kpress is stale and with it the column count and the compressed
    // runs, so all three steps are repeated.
    if (r == AGAIN) continue;
    if (r != OK) return r;
    break;
  }
  r = Finish(size, p_maxseqapprox);
  if (r != OK) return r;
  OkShowExpand = 1;
  // Prod / f is tested as well, because longest is 0 for an item without tempo signs. Passing a
  // limit bars only the display; the item itself is still returned as OK.
  if (size.symbols > kMaxSymbolsShown || longest > kMaxPositionsShown || Prod / f > kMaxPositionsShown) {
    if (ShowMessages && size.symbols > kMaxSymbolsShown) {
      char text[kMessageSize];
      std::snprintf(text, sizeof text, "Expanded polymetric expression would contain %ld symbols…"_mr,
                    static_cast<long>(std::min(size.symbols, 2147483647.)));
      FlashInfo(text);
    }
    if (ExpandOn) ShowMessage(1, wMessage, "Expanded expression is too large for display");
    OkShowExpand = 0;
  }
  return OK;
}
