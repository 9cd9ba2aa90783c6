#include "grammar/item_printer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/colors.h"
#include "app/display_settings.h"
#include "app/event_loop.h"
#include "app/run_state.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_errors.h"
#include "grammar/compiled_grammar.h"
#include "grammar/homomorphisms.h"
#include "grammar/master_slave.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/token_text.h"
#include "grammar/variables.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "timing/item_timing.h"

namespace {

constexpr double kInvMaxTempo = 0.00001;   // a scale below it is written as 0
constexpr int kTooManyBrackets = 40;
constexpr int kNoMaster = 17;
constexpr int kRestControl = 42;          // the control whose name the undetermined rest prints
constexpr int kMaxSlaveNesting = 128;     // slaves printed inside slaves
constexpr int32_t kFreshOutputWords = 64;
constexpr int32_t kOutputSlack = 16;      // the output grows this many words before it is full

// Spacing states: the separator owed before the next token.
enum Spacing : int {
  kNothingOwed = 0,
  kBlankAfterwards = 1,   // a blank is owed (a number writes it after itself)
  kBlankOwed = 2,
  kAfterSymbol = 3,       // a blank only between symbols, with SplitTimeObjects
  kAfterHash = 4,         // no blank
};

constexpr int kPlain = 0;
constexpr int kBold = 1;

int32_t PairWords(TokenArray a) {
  if (a == nullptr) return 0;
  const int32_t n = HandleCount(a);
  return n - (n % 2);
}

bool IsTempoSign(int32_t v) {
  return v == kSignSpeed || v == kSignScale || v == kSignInverseScale || v == kSignInverseSpeed;
}
bool IsSpeedSign(int32_t v) { return v == kSignSpeed || v == kSignInverseSpeed; }

// The whole number a positive double stands for, absorbing tiny representation errors.
long long Truncated(double x) {
  if (!(x > 0.)) return 0;
  if (x > 9.0e15) return 9000000000000000LL;
  return static_cast<long long>(std::floor(x + 1e-7));
}

std::string Long(long long n) {
  char s[32];
  std::snprintf(s, sizeof s, "%lld", n);
  return s;
}

double Inverse(double x) { return x > 0. ? 1. / x : 0.; }

// The note name of a key, or false outside 0..127.
bool NoteName(int32_t key, std::string* out) {
  if (key < 0 || key > 127) return false;
  char name[kNoteTextSize];
  PrintNote(key, 0, -1, name);
  *out = name;
  return true;
}

const char* TerminalName(int32_t i) {
  if (p_Vok == nullptr || i < 0 || i >= Jvok || i >= HandleCount(p_Vok)) return nullptr;
  CStringHandle h = (*p_Vok)[i];
  return h == nullptr ? nullptr : *h;
}

const char* VariableName(int32_t i) {
  if (p_Var == nullptr || i < 1 || i > Jvar || i >= HandleCount(p_Var)) return nullptr;
  CStringHandle h = (*p_Var)[i];
  return h == nullptr ? nullptr : *h;
}

const char* PatternName(int32_t i) {
  if (p_Patt == nullptr || i < 0 || i >= Jpatt || i >= HandleCount(p_Patt)) return nullptr;
  CStringHandle h = (*p_Patt)[i];
  return h == nullptr ? nullptr : *h;
}

const char* HomomorphismName(int32_t i) {
  if (p_Homo == nullptr || i < 0 || i >= Jhomo || i >= HandleCount(p_Homo)) return nullptr;
  return (*p_Homo)[i];
}

bool StartsWithName(const char* s, const char* name) {
  const std::size_t n = std::strlen(name);
  return n > 0 && std::strncmp(s, name, n) == 0;
}

// True when the name, written without bars, reads back as this variable: the encoder
// takes a note, a terminal, a time pattern or a homomorphism first, and an
// unbracketed name runs over name characters, leaves trailing "_" to prolongations
// and must begin with an upper-case letter.
bool ReadsBackUnbracketed(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || name[0] < 'A' || name[0] > 'Z' || name[n - 1] == '_') return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!OkChar(name[i])) return false;
  if (n == 1 && name[0] == 'S') return false;
  for (const char* mode : Mode)
    if (std::strcmp(name, mode) == 0) return false;
  if (NoteConvention >= 0 && NoteConvention < kConventions) {
    for (CStringTable table : {p_NoteName[NoteConvention], p_AltNoteName[NoteConvention]}) {
      if (table == nullptr) continue;
      for (int32_t k = 0; k < HandleCount(table) && k < kNoteCount; ++k) {
        CStringHandle h = (*table)[k];
        if (h == nullptr || !StartsWithName(name, *h)) continue;
        const char next = name[std::strlen(*h)];
        if (next < '0' || next > '9') return false;
      }
    }
  }
  for (int32_t i = 0; i < Jvok; ++i) {
    const char* t = TerminalName(i);
    if (t != nullptr && StartsWithName(name, t)) return false;
  }
  for (int32_t i = 0; i < Jpatt; ++i) {
    const char* t = PatternName(i);
    if (t != nullptr && StartsWithName(name, t)) return false;
  }
  for (int32_t i = 0; i < Jhomo; ++i) {
    const char* t = HomomorphismName(i);
    if (t != nullptr && StartsWithName(name, t)) return false;
  }
  return true;
}

// A homomorphism met while printing: its index, the bracket level where it stood,
// and whether its name is in the text being written (the reader then applies it
// itself, so the printer must not).
struct StackedHomomorphism {
  int32_t h;
  int level;
  bool shown;
};

// The pause of a print that the user asked for by a click: the event loop runs until
// Resume or Stop once it exists; until then the print resumes at once.
int WaitForResume() { return RESUME; }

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

  // Prepares the output array (buffer mode) or the two heads (match mode); false when
  // the print can't start (the result is then in *p_result).
  bool Start(int32_t* p_first, int* p_result);
  int Walk(int32_t first) { return Sub(first, 1, 0); }
  int Finish();   // writes the end pair, or checks that the matched array is used up
  int FillLastPeriod();

 private:
  int Sub(int32_t i, int level, int depth);
  int Poll();

  // Text.
  bool Write(const std::string& s);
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
  int Bad(int32_t code, int32_t value) {
    BadToken(code, value);
    return ABORT;
  }

  // Tokens.
  int Sign(int32_t i, int32_t v, int* p_level, int depth, bool* p_end);
  int Symbol(int32_t i, int32_t code, int32_t value, int level);
  int Number(TokenArray a, int32_t* p_i, int32_t words);
  int Slave(int32_t i, int32_t n, int depth);
  int Control(TokenArray a, int32_t* p_i, int32_t words);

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

  int s_ = kNothingOwed;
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

bool ItemPrinter::Write(const std::string& s) {
  if (s.empty()) return true;
  if (file_ != stdout) return std::fwrite(s.data(), 1, s.size(), file_) == s.size();
  if (th_ == nullptr) return false;
  TextInsert(s.data(), static_cast<int32_t>(s.size()), th_);
  return true;
}

void ItemPrinter::Paint(int face, int32_t colour) {
  if (file_ != stdout || th_ == nullptr || !UseTextColor) return;
  if (face == face_ && colour == colour_) return;
  face_ = face;
  colour_ = colour;
  Reformat(w_, -1, -1, face, colour, 0, 0);
}

bool ItemPrinter::PeriodSign() {
  if (!UseBullet) return Write(".");
  return Write(SplitTimeObjects ? " • "_mr : "•"_mr);
}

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
      s_ = kBlankOwed;
    }
  }
  return true;
}

void ItemPrinter::CountSymbol() {
  if (h_ <= 0) return;
  ++periodSymbols_;
  if (periodSymbols_ < grid_ / f_) return;
  periodPending_ = true;
  periodSymbols_ = 0;
  if (ntabs_ == 0 || tabs_[tab_] == 0) return;
  if (++periodsInLine_ < tabs_[tab_]) return;
  linePending_ = true;
  periodsInLine_ = 0;
  tab_ = (tab_ + 1) % ntabs_;
}

bool ItemPrinter::Prolongations() {
  if (buffer_) return true;
  const uint32_t n = ProlongationCount();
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

bool ItemPrinter::EmitNumber(double x) {
  int32_t hi = 0, lo = 0;
  SplitDouble(x, &hi, &lo);
  return Emit(T1, hi) && Emit(T1, lo);
}

bool ItemPrinter::ServeTempo() {
  tempoChanged_ = false;
  bool ok = true;
  if (buffer_) {
    if (scale_ < kInvMaxTempo) ok = Emit(T0, kSignScale) && EmitNumber(0.);
    else if (scale_ < 1.) ok = Emit(T0, kSignInverseScale) && EmitNumber(Inverse(scale_));
    else ok = Emit(T0, kSignScale) && EmitNumber(scale_);
    if (ok && speedSeen_) {
      if (speed_ > 0. && speed_ < 1.) ok = Emit(T0, kSignInverseSpeed) && EmitNumber(Inverse(speed_));
      else ok = Emit(T0, kSignSpeed) && EmitNumber(speed_);
    }
  } else if (h_ > 0) {
    const double gpp = grid_ / f_;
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
  if (outIndex_ + kOutputSlack >= capacity) {
    const int64_t bigger = static_cast<int64_t>(capacity) * 3 / 2 + kOutputSlack;
    if (bigger * 4 > 2147483647LL ||
        MySetHandleSize(p_out_, static_cast<Size>(bigger) * static_cast<Size>(sizeof(int32_t))) != OK) {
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
    const int32_t y = c == T25 ? kSimpleNoteBase + v : v;
    matchIndex_ += 2;
    if (at >= 0) {
      const int32_t back = MapBack(y, level);
      TokenArray t = *p_item_;
      (*t)[at] = back >= kSimpleNoteBase ? T25 : T3;
      (*t)[at + 1] = back >= kSimpleNoteBase ? back - kSimpleNoteBase : back;
    }
    return true;
  }
  const bool compared = (code == T0 && (value == kSignPeriod || value >= kSignSpeed)) || code == T1 ||
                        code == T3 || code == T25 || code == T43;
  if (!compared) return true;
  if (!(code == T0 && value == kSignPeriod)) skipPeriods();
  if (code == T0 && value == kSignSpeed && matchIndex_ + 5 < words && (*m)[matchIndex_] == T0 &&
      (*m)[matchIndex_ + 1] == kSignScale && (*m)[matchIndex_ + 2] == T1 && (*m)[matchIndex_ + 4] == T1 &&
      NumberValue((*m)[matchIndex_ + 3], (*m)[matchIndex_ + 5]) == 1.)
    matchIndex_ += 6;
  if (atEnd() || (*m)[matchIndex_] != code || (*m)[matchIndex_ + 1] != value) return Mismatch();
  matchIndex_ += 2;
  return true;
}

int ItemPrinter::Poll() {
  const int r0 = MyButton(2);
  if (r0 == 0) {
    PleaseWait();
    return OK;
  }
  int32_t selStart = 0, selEnd = 0;
  if (th_ != nullptr) TextGetSelection(&selStart, &selEnd, th_);
  Interrupted = 1;
  const int compiled = CompiledGr;
  int r = r0;
  if (r == 1) {
    r = WaitForResume();
    PauseOn = 0;
  }
  if (th_ != nullptr) SelectBehind(selStart, selEnd, th_);
  if (r == QUIT) return QUIT;
  if (r == STOP || r == ABORT || (compiled && !CompiledGr)) {
    if (!buffer_) {
      face_ = -1;
      PaintColor(Black);
      Write("\r");
    }
    return ABORT;
  }
  return OK;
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
  if (*p_out_ == nullptr) return *p_result = 0, false;
  // Both walks start after their heads, whose tempi must agree.
  auto head = [](TokenArray a, int32_t* p_end) {
    const int32_t words = PairWords(a);
    double speed = 1., scale = 1.;
    int32_t i = 0;
    while (i + 1 < words) {
      const int32_t c = (*a)[i], v = (*a)[i + 1];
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

int ItemPrinter::FillLastPeriod() {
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

int ItemPrinter::Sub(int32_t i, int level, int depth) {
  for (;; i += 2) {
    TokenArray a = *p_item_;
    const int32_t words = PairWords(a);
    if (i < 0 || i + 1 >= words) return OK;
    const int32_t m = (*a)[i], p = (*a)[i + 1];
    if (m == kEndMark && p == kEndMark) return OK;
    if (!buffer_ && i % 10 == 0) {
      const int r = Poll();
      if (r != OK) return r;
    }
    if (EventState != NO) return EventState;
    if (!buffer_ && (m == T3 || m == T25 || m == T9) && !CheckPeriodOrLine()) return ABORT;

    if (m == T0 && IsTempoSign(p)) {
      if (i + 5 >= words || (*a)[i + 2] != T1 || (*a)[i + 4] != T1) {
        BadToken(m, p);
        return ABORT;
      }
      if (match_) {
        if (!Emit(m, p, i, level)) return 0;
        continue;
      }
      const double x = GetScalingValue(a, i);
      switch (p) {
        case kSignSpeed: speed_ = x; break;
        case kSignInverseSpeed: speed_ = Inverse(x); break;
        case kSignScale: scale_ = x; break;
        default: scale_ = Inverse(x); break;
      }
      if (IsSpeedSign(p)) {
        speedSeen_ = true;
        if (grid_ <= 0. || speed_ != lastSpeed_ || ProlongationCount() != lastCount_ || structureSince_ ||
            (p == kSignSpeed && grid_ / f_ != lastGridPerPeriod_))
          tempoChanged_ = true;
        if (mode_ == 1 && p == kSignSpeed) tabsClosed_ = true;
      } else if (grid_ <= 0.) {
        // Without a grid the scale is shown by its sign, or it would be lost.
        tempoChanged_ = true;
      }
      i += 4;
      continue;
    }
    if (tempoChanged_ && !match_ && !ServeTempo()) return ABORT;
    const bool headToken = m == T1 || (m == T0 && p == kSignPlus);
    if (!headToken) atHead_ = false;

    int r = OK;
    switch (m) {
      case T0: {
        bool end = false;
        r = Sign(i, p, &level, depth, &end);
        if (r == OK && end) return OK;
        break;
      }
      case T1:
        r = Number(a, &i, words);
        break;
      case T2:
        if (p < 0) {
          BadToken(m, p);
          return ABORT;
        }
        if (!buffer_ && mode_ != 1) {
          PaintColor(Black);
          if (!Write(p == 0 ? "=" : ":")) return ABORT;
          s_ = kBlankOwed;
        }
        if (p > 0) r = Slave(i, p, depth);
        break;
      case T3:
      case T25:
        r = Symbol(i, m, p, level);
        break;
      case T4: {
        const char* name = VariableName(p);
        if (name == nullptr) {
          BadToken(m, p);
          return ABORT;
        }
        if (buffer_) {
          if (!Emit(m, p, i, level)) return match_ ? 0 : ABORT;
          break;
        }
        const bool hash = s_ == kAfterHash;
        if (BlankState() && !Blank()) return ABORT;
        PaintColor(Color[kVariableColor]);
        const bool bars = SplitVariables || !ReadsBackUnbracketed(name);
        if (!Write(bars ? "|" + std::string(name) + "|" : std::string(name))) return ABORT;
        s_ = bars ? kNothingOwed : kBlankOwed;
        if (hash) {
          if (!Blank()) return ABORT;
          s_ = kNothingOwed;
        }
        break;
      }
      case T5: {
        const char* name = HomomorphismName(p);
        if (name == nullptr) {
          BadToken(m, p);
          return ABORT;
        }
        if (static_cast<int>(stack_.size()) >= kMaxPrintHomomorphisms) {
          ShowError(kTooManyBrackets, 0, 0);
          return ABORT;
        }
        const bool shown = !buffer_ && mode_ != 1;
        if (shown) {
          if (BlankState() && !Blank()) return ABORT;
          PaintColor(Color[kHomomorphismColor]);
          if (!Write(name)) return ABORT;
          s_ = kBlankAfterwards;
        }
        stack_.push_back({p, level, shown});
        break;
      }
      case T6:
      case T7:
      case T8: {
        std::string text;
        plat::RGBColor colour = Magenta;
        if (m == T6) {
          if (p < 0 || p > 32) {
            BadToken(m, p);
            return ABORT;
          }
          text = "?" + Long(p);
        } else if (m == T8) {
          if (p < 0 || p > 64) {
            BadToken(m, p);
            return ABORT;
          }
          text = "<<W" + Long(p) + ">>";
          colour = Color[kTagColor];
        } else {
          std::string name;
          if (p >= kSimpleNoteBase) {
            if (!NoteName(p - kSimpleNoteBase, &name)) {
              BadToken(m, p);
              return ABORT;
            }
            colour = Color[kNoteColor];
          } else {
            const char* t = TerminalName(p);
            if (t == nullptr) {
              BadToken(m, p);
              return ABORT;
            }
            name = t;
            colour = Color[kTerminalColor];
          }
          text = "<<" + name + ">>";
        }
        if (buffer_) {
          if (!Emit(m, p, i, level)) return match_ ? 0 : ABORT;
          break;
        }
        if (BlankState() && !Blank()) return ABORT;
        PaintColor(colour);
        if (!Write(text)) return ABORT;
        s_ = kBlankAfterwards;
        break;
      }
      case T9: {
        const char* name = PatternName(p);
        if (name == nullptr) {
          BadToken(m, p);
          return ABORT;
        }
        if (buffer_) {
          if (!Emit(m, p, i, level)) return match_ ? 0 : ABORT;
          break;
        }
        const bool hash = s_ == kAfterHash;
        if (BlankState() && !Blank()) return ABORT;
        PaintColor(Color[kPatternColor]);
        if (!Write(name)) return ABORT;
        s_ = kAfterSymbol;
        if (hash || bare_) {
          if (!Blank()) return ABORT;
          s_ = kNothingOwed;
        }
        CountSymbol();
        if (!Prolongations()) return ABORT;
        break;
      }
      default:
        if (m >= T10 && m <= kMaxTokenCode) {
          r = Control(a, &i, words);
        } else {
          BadToken(m, p);
          return ABORT;
        }
        break;
    }
    if (r != OK) return r;
  }
}

int ItemPrinter::Sign(int32_t i, int32_t v, int* p_level, int depth, bool* p_end) {
  if (v < 0 || v >= kSignCount) {
    BadToken(T0, v);
    return ABORT;
  }
  switch (v) {
    case kSignOpenBracket:
      if (++*p_level >= kMaxBracketLevel) {
        ShowError(kTooManyBrackets, 0, 0);
        return ABORT;
      }
      break;
    case kSignCloseBracket:
      if (*p_level > 1) --*p_level;
      while (!stack_.empty() && stack_.back().level >= *p_level) stack_.pop_back();
      if (depth > 0 && *p_level == 1) {
        // The master's closing bracket ends the slave's content.
        *p_end = true;
        return OK;
      }
      break;
    case kSignPeriod:
    case kSignComma:
      periodSymbols_ = 0;
      periodPending_ = false;
      break;
    default:
      break;
  }
  if (buffer_) {
    if (v <= kSignSpeed && v != kSignPeriod) return OK;
    if (v == kSignBang) return OK;
    const bool ok_ = [&]() {
      if (match_) return Emit(T0, v, i, *p_level);
      switch (v) {
        case kSignOpenBrace: {
          if (!Emit(T0, v)) return false;
          ++braceDepth_;
          if (braceDepth_ >= static_cast<int>(braceOpen_.size())) braceOpen_.resize(braceOpen_.size() * 3 / 2 + 1, 0);
          braceOpen_[braceDepth_] = 0;
          if (SequenceField(p_item_, i + 2, nullptr)) {
            braceOpen_[braceDepth_] = 1;
            return Emit(T0, kSignBufferOpen);
          }
          return true;
        }
        case kSignComma: {
          if (braceDepth_ > 0 && braceOpen_[braceDepth_]) {
            braceOpen_[braceDepth_] = 0;
            if (!Emit(T0, kSignBufferClose)) return false;
          }
          if (!Emit(T0, v)) return false;
          if (braceDepth_ > 0 && SequenceField(p_item_, i + 2, nullptr)) {
            braceOpen_[braceDepth_] = 1;
            return Emit(T0, kSignBufferOpen);
          }
          return true;
        }
        case kSignCloseBrace:
          if (braceDepth_ > 0 && braceOpen_[braceDepth_]) {
            braceOpen_[braceDepth_] = 0;
            if (!Emit(T0, kSignBufferClose)) return false;
          }
          if (braceDepth_ > 0) --braceDepth_;
          return Emit(T0, v);
        default:
          return Emit(T0, v);
      }
    }();
    if (!ok_) return match_ ? 0 : ABORT;
    return OK;
  }

  // Text.
  if (mode_ == 1) {
    if (v <= kSignSpeed && v != kSignPeriod) return OK;
    if (h_ == 3 && v != kSignTie && v != kSignTieEnd) return OK;
  }
  if (v == kSignBufferOpen || v == kSignBufferClose || v == kSignNone) return OK;
  const bool noBlank = v == kSignCloseBracket || v == kSignOpenBracket || v == kSignTie || v == kSignPeriod ||
                       v == kSignOpenBrace || v == kSignCloseBrace || v == kSignComma ||
                       (v == kSignWildcard && s_ == kAfterHash);
  if (!noBlank && Owed() && !Blank()) return ABORT;
  bool ok = true;
  if (v == kSignOpenBracket || v == kSignCloseBracket) {
    PaintColor(Blue);
    ok = Write(std::string(1, Code[v]));
  } else if (v == kSignStart) {
    Paint(kBold, TextColor(Black));
    ok = Write("S");
  } else if (v == kSignPeriod) {
    PaintColor(Black);
    ok = PeriodSign();
  } else if (v == kSignRest) {
    PaintColor(Black);
    const char* name = PerformanceControlName(kRestControl);
    ok = Write(name != nullptr ? name : std::string(1, Code[v]));
  } else {
    PaintColor(Black);
    ok = Write(std::string(1, Code[v]));
  }
  if (!ok) return ABORT;
  if (v == kSignOpenBrace || v == kSignCloseBrace || v == kSignComma || v == kSignPeriod) structureSince_ = true;
  switch (v) {
    case kSignPlus: case kSignPeriod: case kSignOpenBracket: case kSignOpenBrace: case kSignComma:
    case kSignGreater:
      s_ = kNothingOwed;
      break;
    case kSignCloseBrace: case kSignRest: case kSignTie:
      s_ = kBlankAfterwards;
      break;
    case kSignNegation:
      s_ = kAfterHash;
      break;
    default:
      s_ = kBlankOwed;
      break;
  }
  return OK;
}

int ItemPrinter::Number(TokenArray a, int32_t* p_i, int32_t words) {
  const int32_t i = *p_i;
  if (i + 3 >= words || (*a)[i + 2] != T1 || (*a)[i + 1] < 0 || (*a)[i + 3] < 0) {
    BadToken(T1, (*a)[i + 1]);
    return ABORT;
  }
  const double n = NumberValue((*a)[i + 1], (*a)[i + 3]);
  // A number, a speed sign and a number: the ratio n/d, unless it opens the item.
  const bool ratio = i + 9 < words && (*a)[i + 4] == T0 && (*a)[i + 5] == kSignSpeed && (*a)[i + 6] == T1 &&
                     (*a)[i + 8] == T1 && (*a)[i + 7] >= 0 && (*a)[i + 9] >= 0;
  const bool head = atHead_;
  if (buffer_) {
    const int32_t last = ratio && !match_ ? i + 9 : i + 3;
    for (int32_t j = i; j < last; j += 2)
      if (!Emit((*a)[j], (*a)[j + 1], j)) return match_ ? 0 : ABORT;
    *p_i = last - 1;
    return OK;
  }
  if (ratio && !head) {
    const double d = NumberValue((*a)[i + 7], (*a)[i + 9]);
    PaintColor(Black);
    if (!Write(" " + Long(static_cast<long long>(n)) + "/" + Long(static_cast<long long>(d)) + " ")) return ABORT;
    s_ = kNothingOwed;
    *p_i = i + 8;
    return OK;
  }
  if (mode_ == 1 && head && !tabsClosed_ && i + 5 < words && (*a)[i + 4] == T0 &&
      ((*a)[i + 5] == kSignPlus || (*a)[i + 5] == kSignSpeed)) {
    if (ntabs_ >= kMaxTabSections) {
      Alert1("Too many tab sections: check ‘.+.+./.’ in begining"_mr);
      return ABORT;
    }
    tabs_[ntabs_++] = n > 2147483647. ? 2147483647 : static_cast<int32_t>(n);
  }
  if (s_ >= kBlankOwed && !Blank()) return ABORT;
  PaintColor(Black);
  if (!Write(Long(static_cast<long long>(n)))) return ABORT;
  if (s_ == kBlankAfterwards) {
    if (!Blank()) return ABORT;
    s_ = kNothingOwed;
  } else if (!head) {
    s_ = kBlankOwed;
  }
  *p_i = i + 2;
  return OK;
}

int ItemPrinter::Slave(int32_t i, int32_t n, int depth) {
  const int32_t origin = SearchOrigin(p_item_, i, n);
  if (origin < 0) {
    ShowError(kNoMaster, 0, 0);
    return ABORT;
  }
  if (depth + 1 > kMaxSlaveNesting) {
    if (Beta) Alert1("Err. PrintArg(). Slaves nested too deep");
    return ABORT;
  }
  // The master's content is written through every homomorphism in force here: the
  // reader binds the slave by comparing the master's images with it.
  const std::vector<StackedHomomorphism> saved = stack_;
  for (StackedHomomorphism& e : stack_) {
    e.level = 0;
    e.shown = false;
  }
  const int r = Sub(origin, 2, depth + 1);
  stack_ = saved;
  return r;
}

int ItemPrinter::Symbol(int32_t i, int32_t code, int32_t value, int level) {
  int32_t x = value;
  if (code == T3) {
    if (TerminalName(value) == nullptr) return Bad(code, value);
    if (Jfunc > 0 && value == Jfunc) {
      if (buffer_) return Emit(code, value, i, level) ? OK : (match_ ? 0 : ABORT);
      PaintColor(Black);
      if (!Write(" --> ")) return ABORT;
      s_ = kNothingOwed;
      return OK;
    }
  } else {
    if (value < 0 || value > 127) return Bad(code, value);
    x = kSimpleNoteBase + value;
  }
  bool ok = true;
  x = MapSymbol(x, level, &ok);
  if (!ok) return ABORT;
  const bool note = x >= kSimpleNoteBase;
  std::string name;
  if (note) {
    if (!NoteName(x - kSimpleNoteBase, &name)) return Bad(code, value);
  } else {
    const char* t = TerminalName(x);
    if (t == nullptr) return Bad(code, value);
    name = t;
  }
  if (buffer_) {
    if (match_ && code == T3 && value == 0) return Emit(T3, 0, i, level) ? OK : 0;
    const bool written = note ? Emit(T25, x - kSimpleNoteBase, i, level) : Emit(T3, x, i, level);
    return written ? OK : (match_ ? 0 : ABORT);
  }
  const bool quoted = !name.empty() && name[0] == '\'';
  const bool hash = s_ == kAfterHash;
  bool blank = s_ == 1 || s_ == 2 || (s_ == kAfterSymbol && SplitTimeObjects);
  if (note && s_ == kAfterSymbol && h_ > 0 && speed_ < 2.) blank = true;
  if (quoted && !bare_ && s_ != kNothingOwed && s_ != kAfterHash) blank = true;
  if (blank && !Blank()) return ABORT;
  if (bare_ && quoted && name.size() >= 2 && name.back() == '\'') name = name.substr(1, name.size() - 2);
  PaintColor(note ? Color[kNoteColor] : (x == 0 || x == 1) ? Black : Color[kTerminalColor]);
  if (!Write(name)) return ABORT;
  s_ = kAfterSymbol;
  if (hash || bare_) {
    if (!Blank()) return ABORT;
    s_ = kNothingOwed;
  }
  CountSymbol();
  return Prolongations() ? OK : ABORT;
}

int ItemPrinter::Control(TokenArray a, int32_t* p_i, int32_t words) {
  const int32_t i = *p_i;
  const int32_t code = (*a)[i], value = (*a)[i + 1];
  const bool twoPairs = code == T37 || code == T43;
  if (twoPairs && (i + 3 >= words || (*a)[i + 2] != code)) {
    BadToken(code, value);
    return ABORT;
  }
  const int32_t value2 = twoPairs ? (*a)[i + 3] : 0;
  std::vector<TextPiece> pieces;
  if (!ControlTokenText(code, value, value2, &pieces)) {
    BadToken(code, value);
    return ABORT;
  }
  if (twoPairs) *p_i = i + 2;
  if (buffer_) {
    if (!Emit(code, value, i) || (twoPairs && !Emit(code, value2, i + 2))) return match_ ? 0 : ABORT;
    return OK;
  }
  if (BlankState() && !Blank()) return ABORT;
  for (const TextPiece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::kControl: PaintColor(Blue); break;
      case PieceKind::kParameter: PaintColor(Color[kControlColor]); break;
      case PieceKind::kNote: PaintColor(Color[kNoteColor]); break;
      case PieceKind::kArgument: PaintColor(Black); break;
    }
    if (!Write(piece.text)) return ABORT;
  }
  if (code == T12) {
    if (!Write(" ")) return ABORT;
    s_ = kNothingOwed;
  } else {
    s_ = (code == T13 || code == T37 || code == T43) ? kBlankOwed : kBlankAfterwards;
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
      i += 4;
      continue;
    }
    if (m == T1) {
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
      if (speed > 1.) fast = true;
    }
  }
  *p_h = (mode == 1 && fast && !blocked) ? 3 : 0;
  *p_f = f;
}

// Clears PrintOn however the print ends.
struct PrintGuard {
  PrintGuard() { PrintOn = 1; }
  ~PrintGuard() { PrintOn = 0; }
  PrintGuard(const PrintGuard&) = delete;
  PrintGuard& operator=(const PrintGuard&) = delete;
};

}  // namespace

int OutChar(FILE* file, TextHandle th, char c) {
  if (file == nullptr) return ABORT;
  if (file != stdout) return std::fputc(static_cast<unsigned char>(c), file) == EOF ? ABORT : OK;
  if (th == nullptr) return ABORT;
  TextInsert(&c, 1, th);
  return OK;
}

int PrintPeriod(FILE* file, TextHandle th) {
  if (!UseBullet) return OutChar(file, th, '.');
  const std::string s = SplitTimeObjects ? " • "_mr : "•"_mr;
  for (char c : s)
    if (OutChar(file, th, c) != OK) return ABORT;
  return OK;
}

int PrintArg(int mode, int match, int newline, int expand, int bare, int tobuffer, FILE* file, int w,
             TokenArray* p_out, TokenArray* p_item) {
  if (PrintOn) return RESUME;
  const bool buffer = tobuffer != 0;
  const bool matching = buffer && match != 0;
  if (buffer && p_out == nullptr) return ABORT;
  if (!buffer && file == nullptr) {
    Alert1("Can't write to disk.\r(incorrect file pointer)");
    return 0;
  }
  TextHandle th = nullptr;
  bool wasActive = false;
  if (!buffer && file == stdout) {
    if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return ABORT;
    th = TEH[w];
    Reformat(w, -1, WindowTextSize[w], kPlain, TextColor(Black), 0, 1);
    wasActive = th->IsActive();
    Deactivate(th);
  }
  auto restore = [&]() {
    if (th == nullptr) return;
    CalText(th);
    if (wasActive) Activate(th);
  };

  int h = 0;
  double f = 0.;
  if (!((mode == 0 && expand == 0) || matching) && p_item != nullptr && *p_item != nullptr)
    FindLayout(*p_item, mode, &h, &f);
  if (f == 0.) f = 1.;
  const double prod = Prod < 1. ? 1. : Prod;
  const double grid = (expand == 1 || h > 0) ? prod : 0.;

  if (p_item == nullptr || *p_item == nullptr) {
    restore();
    if (buffer) return ABORT;
    int r = OK;
    const std::string text = " << Not encoded >> ";
    for (char c : text)
      if (OutChar(file, th, c) != OK) r = ABORT;
    if (r == OK && newline && OutChar(file, th, '\r') != OK) r = ABORT;
    return r;
  }

  PrintGuard guard;
  ItemPrinter printer(buffer ? 0 : mode, matching, bare != 0, buffer, file, w, p_out, p_item);
  printer.SetTextEngine(th);
  printer.SetLayout(h, f, grid);
  int32_t first = 0;
  int result = OK;
  if (!printer.Start(&first, &result)) {
    restore();
    return result;
  }
  result = printer.Walk(first);
  if (buffer) {
    const int end = printer.Finish();
    if (matching) return result == OK ? end : (result < 0 ? result : 0);
    return result == OK ? end : (result > 0 ? ABORT : result);
  }
  restore();
  if (result == OK && th != nullptr) result = printer.FillLastPeriod();
  if (result == OK && newline) result = OutChar(file, th, '\r');
  if (result > 0 && result != OK) result = ABORT;
  return result;
}
