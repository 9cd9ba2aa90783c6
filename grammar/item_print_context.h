#pragma once
// Inside the item printer: the print context that one print builds, and the walk
// over the tokens that writes text, tokens or comparisons. Shared by the printer's
// files only: item_printer.cpp (the entry points), item_print_walk.cpp (the tokens)
// and item_print_output.cpp (text, tempo, period layout, token output and matching).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/return_code.h"
#include "core/text_layer.h"
#include "grammar/item_printer.h"
#include "grammar/tokens.h"
#include "platform/geometry.h"

namespace item_print {

inline constexpr double kInvMaxTempo = 0.00001;   // a scale below it is written as 0
inline constexpr int kTooManyBrackets = 40;
inline constexpr int kNoMaster = 17;
inline constexpr int kRestControl = 42;          // the control whose name the undetermined rest prints
inline constexpr int kMaxSlaveNesting = 128;     // slaves printed inside slaves
inline constexpr int32_t kFreshOutputWords = 64;
inline constexpr int32_t kOutputSlack = 16;      // the output grows this many words before it is full

// Spacing states: the separator owed before the next token.
enum Spacing : int {
  kNothingOwed = 0,
  kBlankAfterwards = 1,   // a blank is owed (a number writes it after itself)
  kBlankOwed = 2,
  kAfterSymbol = 3,       // a blank only between symbols, with SplitTimeObjects
  kAfterHash = 4,         // no blank
};

inline constexpr int kPlain = 0;
inline constexpr int kBold = 1;

inline int32_t PairWords(TokenArray a) {
  if (a == nullptr) return 0;
  const int32_t n = HandleCount(a);
  return n - (n % 2);
}

inline bool IsTempoSign(int32_t v) {
  return v == kSignSpeed || v == kSignScale || v == kSignInverseScale || v == kSignInverseSpeed;
}
inline bool IsSpeedSign(int32_t v) { return v == kSignSpeed || v == kSignInverseSpeed; }

// The whole number a positive double stands for, absorbing tiny representation errors.
inline long long Truncated(double x) {
  if (!(x > 0.)) return 0;
  if (x > 9.0e15) return 9000000000000000LL;
  return static_cast<long long>(std::floor(x + 1e-7));
}

inline std::string Long(long long n) {
  char s[32];
  std::snprintf(s, sizeof s, "%lld", n);
  return s;
}

inline double Inverse(double x) { return x > 0. ? 1. / x : 0.; }

// A homomorphism met while printing: its index, the bracket level where it stood,
// and whether its name is in the text being written (the reader then applies it
// itself, so the printer must not).
struct StackedHomomorphism {
  int32_t h;
  int level;
  bool shown;
};

// One print: what it was asked for, the state of its walk, and its output.
class ItemPrinter {
 public:
  ItemPrinter(int mode, bool match, bool bare, bool buffer, FILE* file, int w, TokenArray* p_out,
              TokenArray* p_item)
      : mode_(mode), match_(match), bare_(bare), buffer_(buffer), file_(file), w_(w), p_out_(p_out),
        p_item_(p_item) {}

  // Layout and grid, as PrintArg found them.
  void SetLayout(int h, double f, double grid) {
    h_ = h;
    f_ = f;
    grid_ = grid;
    lastCount_ = ProlongationCount();
  }
  void SetTextEngine(TextHandle th) { th_ = th; }
  // The text written into the engine so far goes in: the printer gathers its text and
  // inserts it at once (one edit, one undo record), before anything else may look at
  // the window and at the end of the print.
  void Flush();
  bool Write(std::string_view s);

  // Prepares the output array (buffer mode) or the two heads (match mode); false when
  // the print can't start (the result is then in *p_result).
  bool Start(int32_t* p_first, int* p_result);
  ReturnCode Walk(int32_t first) { return Sub(first, 1, 0); }
  int Finish();   // writes the end pair, or checks that the matched array is used up
  ReturnCode FillLastPeriod();

 private:
  ReturnCode Sub(int32_t i, int level, int depth);
  ReturnCode Poll();
  // Variable var, named name, reads back written without bars.
  bool Unbracketed(int32_t var, const char* name);

  // Text.
  bool Blank() { return Write(" "); }
  void Paint(int face, int32_t colour);
  void PaintColor(const plat::RGBColor& c) { Paint(kPlain, TextColor(c)); }
  bool Owed() const { return s_ == 1 || s_ == 2 || (s_ == kAfterSymbol && SplitTimeObjects); }
  bool BlankState() const { return s_ == 1 || s_ == 2 || s_ == kAfterSymbol; }
  bool PeriodSign();
  bool CheckPeriodOrLine();
  void CountSymbol();
  bool Prolongations();
  bool ServeTempo();
  bool BadToken(int32_t code, int32_t value);
  ReturnCode Bad(int32_t code, int32_t value) {
    BadToken(code, value);
    return ABORT;
  }

  // Tokens.
  ReturnCode Sign(int32_t i, int32_t v, int* p_level, int depth, bool* p_end);
  ReturnCode Symbol(int32_t i, int32_t code, int32_t value, int level);
  ReturnCode Number(TokenArray a, int32_t* p_i, int32_t words);
  ReturnCode Slave(int32_t i, int32_t n, int depth);
  ReturnCode Control(TokenArray a, int32_t* p_i, int32_t words);

  // Buffer and match.
  bool Emit(int32_t code, int32_t value, int32_t at = -1, int level = 1);
  bool EmitNumber(double x);
  bool Compare(int32_t code, int32_t value, int32_t at, int level);
  int32_t MapSymbol(int32_t x, int level, bool* p_ok) const;
  int32_t MapBack(int32_t y, int level) const;
  bool Mismatch() {
    failed_ = true;
    return false;
  }

  uint32_t ProlongationCount() const {
    if (grid_ <= 0. || !(speed_ > 0.) || f_ <= 0.) return 0;
    const double n = grid_ * scale_ / speed_ / f_;
    if (!(n > 0.)) return 0;
    if (n >= 4294967295.) return 4294967295u;
    return static_cast<uint32_t>(n);
  }

  const int mode_;
  const bool match_, bare_, buffer_;
  FILE* const file_;
  const int w_;
  TokenArray* const p_out_;
  TokenArray* const p_item_;
  TextHandle th_ = nullptr;

  int h_ = 0;
  double f_ = 1., grid_ = 0.;
  std::vector<StackedHomomorphism> stack_;
  bool atHead_ = true, tabsClosed_ = false;

  // Tempo.
  double speed_ = 1., scale_ = 1.;
  bool tempoChanged_ = false, speedSeen_ = false, structureSince_ = false;
  double lastSpeed_ = 1., lastScaleWritten_ = 1., lastGridPerPeriod_ = 0.;
  uint32_t lastCount_ = 0;

  // Period layout.
  int32_t periodSymbols_ = 0, periodsPrinted_ = 0;
  int32_t tabs_[kMaxTabSections] = {};
  int ntabs_ = 0, tab_ = 0;
  int32_t periodsInLine_ = 0;
  bool periodPending_ = false, linePending_ = false;

  std::vector<signed char> unbracketed_;   // by variable: -1 not known yet, else Unbracketed

  // Text gathered for the engine, and the style of each of its parts.
  std::string pending_;
  std::vector<plat::StyleRun> pendingRuns_;
  bool restyled_ = true;   // the typing style may have changed since the last part

  int s_ = kNothingOwed;
  bool digitsLast_ = false;   // the text ends with a number's digits
  int face_ = -1;
  int32_t colour_ = -2;

  // Buffer mode.
  int32_t outIndex_ = 0;
  int braceDepth_ = 0;
  std::vector<char> braceOpen_ = std::vector<char>(32, 0);

  // Match mode.
  int32_t matchIndex_ = 0;
  bool failed_ = false;
};

// The layout level h (0 none, 3 periods in lines) and the base scale f of an item
// printed in mode, as the walk before printing finds them.
void FindLayout(TokenArray a, int mode, int* p_h, double* p_f);

}  // namespace item_print
