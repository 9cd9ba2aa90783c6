// The output side of a print: text with its blanks, colours, tempo signs and period
// layout; tokens in buffer mode; comparisons in match mode.

#include <cstring>

#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "grammar/homomorphisms.h"
#include "grammar/item_print_context.h"
#include "grammar/master_slave.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"

namespace item_print {

// Text for stdout is gathered in pending_ and reaches the window at the next Flush; other files
// are written directly. Empty text succeeds and leaves digitsLast_ as it was.
bool ItemPrinter::Write(std::string_view s) {
  if (s.empty()) return true;
  digitsLast_ = false;
  if (file_ != stdout) return std::fwrite(s.data(), 1, s.size(), file_) == s.size();
  if (th_ == nullptr) return false;
  // Output beyond what the window's text can hold stops the print (told once).
  if (!TextHasRoom(th_, static_cast<int64_t>(pending_.size() + s.size()))) return false;
  // Each part takes the typing style in force when it is written, as it would if it
  // went in at once.
  if (restyled_) {
    const plat::TextStyle style = TextTypingStyle(th_);
    if (pendingRuns_.empty() || !(pendingRuns_.back().style == style))
      pendingRuns_.push_back(plat::StyleRun{static_cast<int32_t>(pending_.size()), style});
    restyled_ = false;
  }
  pending_ += s;
  return true;
}

// Clearing the runs forces restyled_ on: the next Write must open a run at offset 0, or its text
// would have no style.
void ItemPrinter::Flush() {
  if (pending_.empty() || th_ == nullptr) return;
  TextInsertStyled(pending_.data(), static_cast<int32_t>(pending_.size()), pendingRuns_, th_);
  pending_.clear();
  pendingRuns_.clear();
  restyled_ = true;
}

// face_ and colour_ remember the last style asked for, so repeated calls cost nothing. They start
// at values outside the normal ones, which lets the first call through.
void ItemPrinter::Paint(int face, int32_t colour) {
  if (file_ != stdout || th_ == nullptr || !UseTextColor) return;
  if (face == face_ && colour == colour_) return;
  face_ = face;
  colour_ = colour;
  // A style change applies to a selection that the first text written replaces: that
  // text goes in first.
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, th_);
  if (start != end) Flush();
  Reformat(w_, -1, -1, face, colour, 0, 0);
  restyled_ = true;
}

bool ItemPrinter::PeriodSign() {
  if (!UseBullet) return Write(".");
  return Write(SplitTimeObjects ? " • "_mr : "•"_mr);
}

// Pays the period sign or line end that CountSymbol left pending, before the next symbol is
// written, so that a sign does not trail the last symbol. A pending line end covers the pending
// period too, hence both flags are cleared together.
bool ItemPrinter::CheckPeriodOrLine() {
  if (linePending_) {
    linePending_ = periodPending_ = false;
    if (h_ > 2) {
      PaintColor(Black);
      if (!PeriodSign() || !Write("¬\r"_mr)) return false;
      s_ = kNothingOwed;
      ++periodsPrinted_;
    }
  } else if (periodPending_) {
    periodPending_ = false;
    if (h_ > 0) {
      PaintColor(Black);
      if (!PeriodSign()) return false;
      s_ = kNothingOwed;
      ++periodsPrinted_;
    } else if (ProlongationCount() > 1) {
      // Without a layout no sign is written, but prolongations will follow the symbol, so a blank
      // is owed in its place.
      s_ = kBlankOwed;
    }
  }
  return true;
}

// Marks a period as complete after grid_ / f_ symbols: with 4 / 1 the fourth one sets
// periodPending_ and restarts the count. Nothing is written here.
void ItemPrinter::CountSymbol() {
  if (h_ <= 0) return;
  ++periodSymbols_;
  if (periodSymbols_ < grid_ / f_) return;
  periodPending_ = true;
  periodSymbols_ = 0;
  // Without tab sections, or with a section of 0, periods run on without line ends. With sections
  // 3 and 2, lines end after 3 periods, then 2, then 3 again.
  if (ntabs_ == 0 || tabs_[tab_] == 0) return;
  if (++periodsInLine_ < tabs_[tab_]) return;
  linePending_ = true;
  periodsInLine_ = 0;
  tab_ = (tab_ + 1) % ntabs_;
}

bool ItemPrinter::Prolongations() {
  if (buffer_) return true;
  const uint32_t n = ProlongationCount();
  // The symbol itself fills the first position, so the count starts at 1: grid 4, scale 1, speed 2
  // and f 1 give n = 2 and one "_". A count of 0 writes none.
  for (uint32_t k = 1; k < n; ++k) {
    if (!CheckPeriodOrLine()) return false;
    if (Owed() && !Blank()) return false;
    PaintColor(Black);
    if (!Write("_")) return false;
    s_ = kAfterSymbol;
    CountSymbol();
  }
  return true;
}

// A double takes two T1 pairs, high word first; readers of the array rely on that order.
bool ItemPrinter::EmitNumber(double x) {
  int32_t hi = 0, lo = 0;
  SplitDouble(x, &hi, &lo);
  return Emit(T1, hi) && Emit(T1, lo);
}

// Writes the current tempo in the form the output needs: sign and number tokens in buffer mode,
// the grid per period in a layout, otherwise scale and speed as text. The request is cleared
// first, so it is used up even when writing fails.
bool ItemPrinter::ServeTempo() {
  tempoChanged_ = false;
  bool ok = true;
  if (buffer_) {
    // Scales under 1 are stored as their inverse: 0.25 becomes the inverse scale sign with 4.
    // Nearly zero ones become 0, which keeps huge inverses out.
    if (scale_ < kInvMaxTempo) ok = Emit(T0, kSignScale) && EmitNumber(0.);
    else if (scale_ < 1.) ok = Emit(T0, kSignInverseScale) && EmitNumber(Inverse(scale_));
    else ok = Emit(T0, kSignScale) && EmitNumber(scale_);
    if (ok && speedSeen_) {
      if (speed_ > 0. && speed_ < 1.) ok = Emit(T0, kSignInverseSpeed) && EmitNumber(Inverse(speed_));
      else ok = Emit(T0, kSignSpeed) && EmitNumber(speed_);
    }
  } else if (h_ > 0) {
    const double gpp = grid_ / f_;
    // A grid per period is written when it changes and is at least 2, for example "/4" for grid 4
    // and f 1.
    if (gpp != lastGridPerPeriod_ && gpp >= 2.) {
      if (!atHead_ && !Blank()) return false;
      PaintColor(Black);
      ok = Write("/" + Long(Truncated(gpp)));
      s_ = kBlankOwed;
      lastGridPerPeriod_ = gpp;
    }
  } else {
    std::string t;
    // A scale of 1 goes without saying, unless a structure or a written scale left another.
    if (scale_ != 1. || structureSince_ || lastScaleWritten_ != 1.) {
      if (scale_ < kInvMaxTempo) t = "*0";
      else if (scale_ < 1.) t = "**" + Long(Truncated(Inverse(scale_)));
      else t = "*" + Long(Truncated(scale_));
      lastScaleWritten_ = scale_;
    }
    if (speedSeen_) {
      if (!(speed_ > 0.)) t += "/0";
      else if (speed_ < 1.) t += "\\" + Long(Truncated(Inverse(speed_)));
      else t += "/" + Long(Truncated(speed_));
    }
    if (!t.empty()) {
      if (Owed() && !Blank()) return false;
      PaintColor(Black);
      ok = Write(t + " ");
      s_ = kNothingOwed;
    }
  }
  lastSpeed_ = speed_;
  lastCount_ = ProlongationCount();
  structureSince_ = speedSeen_ = false;
  return ok;
}

bool ItemPrinter::BadToken(int32_t code, int32_t value) {
  if (buffer_) return false;
  if (Owed()) Blank();
  PaintColor(Black);
  Write(Long(code) + "." + Long(value) + "  ???");
  return false;
}

// Applies the homomorphisms in force from the last one stacked to the first. Those whose name is
// in the text are skipped, as are those standing at the symbol's own level or deeper. An index out
// of range clears *p_ok and ends the mapping.
int32_t ItemPrinter::MapSymbol(int32_t x, int level, bool* p_ok) const {
  *p_ok = true;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->shown || it->level >= level) continue;
    if (it->h < 0 || it->h >= Jhomo) {
      *p_ok = false;
      return x;
    }
    x = Image(it->h, x);
  }
  return x;
}

// Finds the lowest terminal whose image is y by trying them in turn, as several may share an
// image. Indexes 0 and 1 are no candidates, 0 being the prolongation. Without a match y stands for
// itself.
int32_t ItemPrinter::MapBack(int32_t y, int level) const {
  bool ok = true;
  for (int32_t j = 2; j < Jvok; ++j)
    if (MapSymbol(j, level, &ok) == y && ok) return j;
  return y;
}

bool ItemPrinter::Emit(int32_t code, int32_t value, int32_t at, int level) {
  if (match_) return Compare(code, value, at, level);
  TokenArray& out = *p_out_;
  int32_t capacity = HandleCount(out);
  // Growing 16 words early leaves room for the end pair that Finish writes: 64 words become 112
  // once outIndex_ reaches 48.
  if (outIndex_ + kOutputSlack >= capacity) {
    const int64_t bigger = static_cast<int64_t>(capacity) * 3 / 2 + kOutputSlack;
    if (bigger * 4 > 2147483647LL ||
        MySetHandleSize(p_out_, static_cast<Size>(bigger) * static_cast<Size>(sizeof(int32_t))) != OK) {
      // When the array can't grow, it is closed with an end pair at the current place, so what was
      // emitted so far stays readable.
      if (outIndex_ + 1 < capacity) (*out)[outIndex_] = (*out)[outIndex_ + 1] = kEndMark;
      return false;
    }
    capacity = HandleCount(out);
  }
  (*out)[outIndex_] = code;
  (*out)[outIndex_ + 1] = value;
  outIndex_ += 2;
  return true;
}

// Checks one token of the template against the array at matchIndex_ and moves past what it
// consumes. At the end of the array a compared token is a mismatch.
bool ItemPrinter::Compare(int32_t code, int32_t value, int32_t at, int level) {
  TokenArray m = *p_out_;
  const int32_t words = PairWords(m);
  auto atEnd = [&]() { return matchIndex_ + 1 >= words || ((*m)[matchIndex_] == kEndMark && (*m)[matchIndex_ + 1] == kEndMark); };
  auto skipPeriods = [&]() {
    while (!atEnd() && (*m)[matchIndex_] == T0 && (*m)[matchIndex_ + 1] == kSignPeriod) matchIndex_ += 2;
  };
  if (code == T3 && value == 0) {
    // A prolongation of the template takes the item's next symbol.
    skipPeriods();
    if (atEnd()) return Mismatch();
    const int32_t c = (*m)[matchIndex_], v = (*m)[matchIndex_ + 1];
    if (c != T3 && c != T25) return Mismatch();
    // Terminals and simple notes share one number range here, notes lying above kSimpleNoteBase,
    // because homomorphisms map between both.
    const int32_t y = c == T25 ? kSimpleNoteBase + v : v;
    matchIndex_ += 2;
    // The symbol found replaces the prolongation in the item. It is mapped back first, since the
    // homomorphisms in force will be applied to it again when the item is read.
    if (at >= 0) {
      const int32_t back = MapBack(y, level);
      TokenArray t = *p_item_;
      (*t)[at] = back >= kSimpleNoteBase ? T25 : T3;
      (*t)[at + 1] = back >= kSimpleNoteBase ? back - kSimpleNoteBase : back;
    }
    return true;
  }
  // Other tokens, such as structure signs below kSignSpeed, pass without consuming anything from
  // the array.
  const bool compared = (code == T0 && (value == kSignPeriod || value >= kSignSpeed)) || code == T1 ||
                        code == T3 || code == T25 || code == T43;
  if (!compared) return true;
  if (!(code == T0 && value == kSignPeriod)) skipPeriods();
  // A scale of 1 before a speed changes nothing, so its six words (the sign and two number pairs)
  // are skipped when the template has the speed alone.
  if (code == T0 && value == kSignSpeed && matchIndex_ + 5 < words && (*m)[matchIndex_] == T0 &&
      (*m)[matchIndex_ + 1] == kSignScale && (*m)[matchIndex_ + 2] == T1 && (*m)[matchIndex_ + 4] == T1 &&
      NumberValue((*m)[matchIndex_ + 3], (*m)[matchIndex_ + 5]) == 1.)
    matchIndex_ += 6;
  if (atEnd() || (*m)[matchIndex_] != code || (*m)[matchIndex_ + 1] != value) return Mismatch();
  matchIndex_ += 2;
  return true;
}

bool ItemPrinter::Start(int32_t* p_first, int* p_result) {
  *p_first = 0;
  if (buffer_ && !match_) {
    if (*p_out_ == nullptr) {
      *p_out_ = GiveSpaceFor<int32_t>(kFreshOutputWords);
      if (*p_out_ == nullptr) return *p_result = ABORT, false;
    } else if (HandleCount(*p_out_) < kFreshOutputWords &&
               MySetHandleSize(p_out_, kFreshOutputWords * static_cast<Size>(sizeof(int32_t))) != OK) {
      return *p_result = ABORT, false;
    }
    return true;
  }
  if (!match_) return true;
  // Nothing to match against is a plain mismatch, result 0, not an abort.
  if (*p_out_ == nullptr) return *p_result = 0, false;
  // Both walks start after their heads, whose tempi must agree.
  auto head = [](TokenArray a, int32_t* p_end) {
    const int32_t words = PairWords(a);
    double speed = 1., scale = 1.;
    int32_t i = 0;
    while (i + 1 < words) {
      const int32_t c = (*a)[i], v = (*a)[i + 1];
      // A tempo sign counts when both its number pairs follow, six words in all. The first token
      // that is neither tempo, plus sign nor number ends the head.
      if (c == T0 && IsTempoSign(v) && i + 5 < words && (*a)[i + 2] == T1 && (*a)[i + 4] == T1) {
        const double x = GetScalingValue(a, i);
        if (v == kSignSpeed) speed = x;
        else if (v == kSignInverseSpeed) speed = Inverse(x);
        else if (v == kSignScale) scale = x;
        else scale = Inverse(x);
        i += 6;
      } else if ((c == T0 && v == kSignPlus) || c == T1) {
        i += 2;
      } else {
        break;
      }
    }
    *p_end = i;
    // Speed and scale are compared as a ratio, so speed 4 with scale 2 agrees with speed 2 with
    // scale 1.
    return scale > 0. ? speed / scale : 0.;
  };
  int32_t mine = 0, theirs = 0;
  const double t1 = head(*p_item_, &mine), t2 = head(*p_out_, &theirs);
  if (std::fabs(t1 - t2) > 1e-9 * std::fmax(1., std::fabs(t1))) return *p_result = 0, false;
  *p_first = mine;
  matchIndex_ = theirs;
  atHead_ = false;
  return true;
}

// A match succeeds when the array, after any trailing T3 tokens of value 1, stands at its end
// pair; leftover tokens, or no end pair, give 0.
int ItemPrinter::Finish() {
  if (match_) {
    if (failed_) return 0;
    TokenArray m = *p_out_;
    const int32_t words = PairWords(m);
    while (matchIndex_ + 1 < words && (*m)[matchIndex_] == T3 && (*m)[matchIndex_ + 1] == 1) matchIndex_ += 2;
    if (matchIndex_ + 1 >= words) return 0;
    return ((*m)[matchIndex_] == kEndMark && (*m)[matchIndex_ + 1] == kEndMark) ? OK : 0;
  }
  if (buffer_) {
    if (outIndex_ + 1 >= HandleCount(*p_out_)) return ABORT;
    (**p_out_)[outIndex_] = (**p_out_)[outIndex_ + 1] = kEndMark;
  }
  return OK;
}

// Pads an unfinished last period with "-": 3 symbols in a period of 4 get one. CountSymbol resets
// the count on a full period, which then needs no padding.
ReturnCode ItemPrinter::FillLastPeriod() {
  if (h_ <= 0 || periodSymbols_ <= 0) return OK;
  while (periodSymbols_ > 0 && periodSymbols_ < grid_ / f_) {
    if (Owed() && !Blank()) return ABORT;
    PaintColor(Black);
    if (!Write("-")) return ABORT;
    s_ = kAfterSymbol;
    ++periodSymbols_;
  }
  return OK;
}

// The layout level and the base scale of an item (PrintArg, step 4).
void FindLayout(TokenArray a, int mode, int* p_h, double* p_f) {
  const int32_t words = PairWords(a);
  bool blocked = false, fast = false, head = true, found = false;
  double speed = 1., scale = 1., f = 0.;
  for (int32_t i = 0; i + 1 < words; i += 2) {
    const int32_t m = (*a)[i], p = (*a)[i + 1];
    if (m == kEndMark && p == kEndMark) break;
    if (m == T0 && (p == kSignPeriod || p == kSignComma)) blocked = true;
    if (m == T0 && IsTempoSign(p) && i + 5 < words && (*a)[i + 2] == T1 && (*a)[i + 4] == T1) {
      const double x = GetScalingValue(a, i);
      if (p == kSignSpeed) speed = x;
      else if (p == kSignInverseSpeed) speed = Inverse(x);
      else if (p == kSignScale) scale = x;
      else scale = Inverse(x);
      // Together with the loop's own step this passes the six words of sign and number, so the
      // number is not taken for one standing alone.
      i += 4;
      continue;
    }
    if (m == T1) {
      // Past the head, a number directly followed by a speed sign with its own number blocks the
      // layout.
      if (!head && i + 9 < words && (*a)[i + 4] == T0 && (*a)[i + 5] == kSignSpeed && (*a)[i + 6] == T1 &&
          (*a)[i + 8] == T1)
        blocked = true;
      continue;
    }
    if (m == T0 && p == kSignPlus && head) continue;
    head = false;
    if (m == T3 || m == T25 || m == T9) {
      if (!found) {
        found = true;
        if (scale != 0.) f = scale;
      }
      // Tested at symbols, so a high speed with no symbol after it does not call for a layout.
      if (speed > 1.) fast = true;
    }
  }
  *p_h = (mode == 1 && fast && !blocked) ? 3 : 0;
  *p_f = f;
}

}  // namespace item_print
