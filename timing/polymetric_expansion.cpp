// Polymetric expansion, one expression per call, in three passes over its fields:
// reading them (tempo, durations, rests, nested expressions), choosing the
// reference field and the tempo factors, and writing them with absolute markers.

#include "timing/polymetric_expansion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/variables.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/recording.h"

double MaxTempo, InvMaxTempo, MaxFrac, TokenLimit, InvTokenLimit;

void InitPolymetricExpansionGlobals() {
  MaxTempo = 100000.;
  InvMaxTempo = 0.00001;
  MaxFrac = 1000000.;
  TokenLimit = 4611686018427387904.;   // 2^62
  InvTokenLimit = 1. / TokenLimit;
}

ReturnCode CheckSize(int32_t n, int32_t* p_capacity, TokenArray* p_handle) {
  if (p_capacity == nullptr || p_handle == nullptr || *p_handle == nullptr) return ABORT;
  if (*p_capacity >= n) return 1;
  TokenArray grown = IncreaseSpace(*p_handle);
  if (grown == nullptr) return ABORT;
  *p_handle = grown;
  const int64_t bigger = static_cast<int64_t>(*p_capacity) * 3 / 2;
  *p_capacity = bigger > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bigger);
  return 1;
}

ReturnCode Check_ic(int32_t n, Hdl<int32_t> capacities, int32_t k, Hdl<TokenArray> handles) {
  if (capacities == nullptr || handles == nullptr || k < 0 || k >= HandleCount(capacities) ||
      k >= HandleCount(handles))
    return ABORT;
  int32_t capacity = (*capacities)[k];
  if (capacity >= n) return 1;
  const int64_t bigger = static_cast<int64_t>(capacity) * 3 / 2;
  (*capacities)[k] = bigger > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bigger);
  TokenArray grown = IncreaseSpace((*handles)[k]);
  if (grown == nullptr) {
    (*capacities)[k] = capacity;
    return ABORT;
  }
  (*handles)[k] = grown;
  return 1;
}

namespace {

constexpr int32_t kFieldWords = 100;     // a fresh field buffer or work buffer...
constexpr int32_t kFieldCounted = 84;    // ...counted as holding this many words
constexpr int32_t kCountedShort = kFieldWords - kFieldCounted;
constexpr int32_t kPollWords = 100;      // the user is polled this often (source words)
constexpr double kTempoTolerance = 0.005;
constexpr double kFixedTolerance = 0.01;
constexpr double kRestLimit = 1000.;     // a rest n/d of more symbols is written reduced
constexpr double kMostRestSymbols = 1000000.;   // the symbols one rest may be written as

// Pairs of an array: the end pair, a number's halves and the two-pair controls.
inline bool IsEndPair(int32_t c, int32_t v) { return c == kEndMark && v == kEndMark; }
inline bool IsOpenBrace(int32_t v) { return v == kSignOpenBrace || v == kSignBufferOpen; }
inline bool IsCloseBrace(int32_t v) { return v == kSignCloseBrace || v == kSignBufferClose; }
inline bool IsControl(int32_t c) { return c >= T10 && c <= T42 && c != T25; }

int32_t PairWords(TokenArray a) {
  if (a == nullptr) return 0;
  const int32_t n = HandleCount(a);
  return n - n % 2;
}

std::string Format(const char* format, long n) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// A refusal shown as an alert, or in the Trace window while a script runs.
void AlertOrTrace(const char* text) {
  if (ScriptExecOn) Println(wTrace, text);
  else Alert1(text);
}

void TellOverflow(long n) {
  Println(wTrace,
          Format("Unexpected overflow in polymetric formula (case %ld). You may send this item to the designers…"_mr, n)
              .c_str());
}

// An item that can't be expanded: the alert, and the failure of the command that
// plays or expands it.
ReturnCode RefuseItem(const char* text) {
  Alert1(text);
  TellFailure(text);
  return ABORT;
}

// The incoming tempo of an expression, or a reduced tempo, that no marker can hold.
ReturnCode TellTempoOverflow() {
  return RefuseItem("Unexpected overflow in polymetric formula (case 14). You may send this item to the designers…"_mr);
}

// The refusal of a duration that the exact arithmetic can't hold (beats: the duration
// it would have been), or of a sum that could not be made at all.
ReturnCode TellDurationRefused(double beats) {
  if (!(std::isfinite(beats) && beats > MaxFrac)) return TellTempoOverflow();
  char text[kMessageSize];
  std::snprintf(text, sizeof text,
                "Can't expand this item: a duration of %.*f beats lies beyond the %.0f beats that durations can hold",
                beats == std::floor(beats) ? 0 : 3, beats, MaxFrac);
  return RefuseItem(text);
}

// A ratio reduced as durations are: approximated beyond MaxFrac (with the notice).
void ReduceDuration(double* p, double* q) {
  if (std::fabs(*p) > MaxFrac || *q > MaxFrac) {
    TellComplex();
    MakeRatio(MaxFrac, *p / *q, p, q);
  } else {
    Simplify(MaxFrac, *p, *q, p, q);
  }
}

// p/q += a/b, reduced; false when no sum could be made, or one beyond MaxFrac beats.
bool AddDuration(double* p, double* q, double a, double b) {
  if (!(*q >= 1.) || !(b >= 1.) || !(*p / *q + a / b <= MaxFrac)) return false;
  // The common case: whole beats added to whole beats.
  if (b == 1. && *q == 1.) {
    const double sum = *p + a;
    if (sum >= 0. && sum <= MaxFrac) {
      *p = sum;
      return true;
    }
  }
  double rp = 0., rq = 1.;
  int approx = 0;
  if (Add(*p, *q, a, b, &rp, &rq, &approx) != 1 || !(rq >= 1.) || !std::isfinite(rp)) return false;
  ReduceDuration(&rp, &rq);
  if (!(rq >= 1.)) return false;
  *p = rp;
  *q = rq;
  return true;
}

// The tempo (s, v) reduced as the markers are written: approximated beyond MaxTempo
// (with the notice), a scale below InvMaxTempo made 0. False for a tempo that no
// marker can hold: an infinite or negative term, or a speed rounded away.
bool ReduceTempo(double rs, double rv, double* p_s, double* p_v) {
  if (!std::isfinite(rs) || !std::isfinite(rv) || rs < 0. || !(rv > 0.)) return false;
  double s = 0., v = 1.;
  if (rs > MaxTempo || rv > MaxTempo) {
    TellComplex();
    MakeRatio(MaxTempo, rs / rv, &s, &v);
  } else {
    Simplify(MaxTempo, rs, rv, &s, &v);
  }
  if (s < InvMaxTempo) {
    // Symbols at scale 0 take no time: the speed no longer matters.
    s = 0.;
    if (!(v >= 1.)) v = 1.;
  }
  if (!(v >= 1.)) return false;
  *p_s = s;
  *p_v = v;
  return true;
}

// True when tempo (s1, v1) lasts as long as (s2, v2) per symbol.
bool SameTempo(double tolerance, double s1, double v1, double s2, double v2) {
  int approx = 0;
  return Equal(tolerance, s1, v1, s2, v2, &approx) == 1;
}

// A scale or a speed as the markers give it, n/d: a marker n is n/1, an inverse
// marker n is 1/n, so that tempi stay exact until they are reduced.
struct Term {
  double n = 1., d = 1.;
  double value() const { return n / d; }
  Term times(double x) const { return Term{n * x, d}; }
  bool finite() const { return std::isfinite(n) && std::isfinite(d); }
};

// The term a tempo value handed in as a double stands for.
Term TermOf(double x) {
  if (x > 0. && x < 1.) {
    const double inverse = Round(1. / x);
    if (inverse >= 1. && std::fabs(inverse * x - 1.) < 1e-12) return Term{1., inverse};
  }
  return Term{x, 1.};
}

// A rest n/d of many symbols: it keeps its exact length, n/d reduced, while it can be
// written as n symbols at d times the speed; beyond kMostRestSymbols it becomes
// whole symbols at a speed of at most kRestLimit times, with the rounding notice.
void LongRest(double* n, double* d) {
  const double g = GCD(*n, *d);
  if (g > 1.) {
    *n /= g;
    *d /= g;
  }
  if (*n <= kMostRestSymbols || *d <= 1.) return;
  TellComplex();
  const double x = *n / *d;
  if (x >= kRestLimit) {
    *n = Round(x);
    *d = 1.;
  } else if (MakeRatio(kRestLimit, x, n, d) != 1 || !(*d >= 1.)) {
    *n = Round(x);
    *d = 1.;
  }
}

// The two T1 halves of a marker's number: most are small whole numbers.
inline void Halves(double x, int32_t* p_hi, int32_t* p_lo) {
  if (x >= 0. && x < kTwoPower31) {
    *p_hi = 0;
    *p_lo = static_cast<int32_t>(x);
  } else {
    SplitDouble(x, p_hi, p_lo);
  }
}

// One field of the expression being expanded.
struct Field {
  double durp, durq;     // its duration, kept reduced
  double restp, restq;   // the duration of each of its undetermined rests
  double factor;         // applied to its speeds when it is written
  int32_t rests;         // undetermined rests met
  int32_t length;        // words written into its buffer
  bool fixed, startsWithTempo, empty, hasObjects;
  bool seen;             // something else than controls, ties and dropped tokens was met
};

// The tables of one expansion, freed with it on every path.
struct FieldTables {
  Hdl<Field> fields = nullptr;
  Hdl<TokenArray> buffers = nullptr;
  Hdl<int32_t> capacities = nullptr;
  TokenArray work = nullptr;
  int32_t workCapacity = 0;
  int32_t count = 0;

  ~FieldTables() {
    if (buffers != nullptr)
      for (int32_t k = 0; k < HandleCount(buffers); ++k) MyDisposeHandle(&(*buffers)[k]);
    MyDisposeHandle(&buffers);
    MyDisposeHandle(&capacities);
    MyDisposeHandle(&fields);
    MyDisposeHandle(&work);
  }

  // OK, or ABORT when memory is refused.
  ReturnCode Make(int32_t n) {
    count = n;
    fields = GiveSpaceFor<Field>(n);
    buffers = GiveSpaceFor<TokenArray>(n);
    capacities = GiveSpaceFor<int32_t>(n);
    if (fields == nullptr || buffers == nullptr || capacities == nullptr) return ABORT;
    for (int32_t k = 0; k < n; ++k) {
      (*buffers)[k] = nullptr;
      (*capacities)[k] = 0;
      (*fields)[k] = Field{};
      (*fields)[k].restq = 1.;
    }
    for (int32_t k = 0; k < n; ++k) {
      TokenArray b = GiveSpaceFor<int32_t>(kFieldWords);
      if (b == nullptr) return ABORT;
      (*buffers)[k] = b;
      (*capacities)[k] = kFieldCounted;
    }
    work = GiveSpaceFor<int32_t>(kFieldWords);
    if (work == nullptr) return ABORT;
    workCapacity = kFieldCounted;
    return OK;
  }
};

// The pause the user asked for with a click, and what must be checked after it.
// OK to go on, or the result the expansion ends with.
ReturnCode Interruption() {
  const int answer = MyButton(1);
  if (answer == 0) return OK;
  StopCount(0);
  SetButtons(1);
  Interrupted = 1;
  // An edit of the alphabet during the pause shows in its dirty flag.
  const int alphabetDirty = Dirty[wAlphabet];
  Dirty[wAlphabet] = 0;
  const int compiled = CompiledGr;
  int r = answer;
  if (answer == 1) {
    r = WaitForResume();
    PauseOn = 0;
    if (r == RESUME) EventState = NO;
  }
  if (r == QUIT) {
    // The flag is the only record of unsaved changes: it must survive a quit.
    Dirty[wAlphabet] = Dirty[wAlphabet] || alphabetDirty;
    return QUIT;
  }
  if (IsWindowIndex(Nw) && Editable[Nw] && TEH[Nw] != nullptr) {
    const int32_t end = GetTextHandleLength(TEH[Nw]);
    SetSelect(end, end, TEH[Nw]);
  }
  if (Dirty[wAlphabet]) {
    Alert1("Alphabet changed. Must recompile…"_mr);
    return ABORT;
  }
  Dirty[wAlphabet] = alphabetDirty;
  if (r == STOP || r == ABORT || (compiled && !CompiledGr)) return ABORT;
  if (LoadedIn && !CompiledIn) {
    const int c = CompileInteraction();
    if (c != 1) return c;
  }
  if (OutMIDI && Dirty[wTimeAccuracy]) {
    const int m = ResetMIDI(0);
    if (m == ABORT || m == QUIT) return m;
    if (CheckSettings() == ABORT) return ABORT;
    Dirty[wTimeAccuracy] = 0;
    return AGAIN;
  }
  return OK;
}

ReturnCode ExpandAt(int depth, TokenArray source, TokenArray* p_output, int32_t outpos, int32_t* p_outcapacity,
             int32_t* p_srcpos, double* p_durp, double* p_durq, Term v0, char* p_fixed, char* p_hasobjects,
             Term s0, int mergesilences);

// One expression being expanded: its fields and the state of the pass that runs.
class Expression {
 public:
  Expression(int depth, TokenArray source, TokenArray* p_output, int32_t outpos, int32_t* p_outcapacity,
             int32_t* p_srcpos, double* p_durp, double* p_durq, Term v0, char* p_fixed, char* p_hasobjects,
             Term s0, int mergesilences)
      : depth_(depth), source_(source), p_output_(p_output), outpos_(outpos), p_outcapacity_(p_outcapacity),
        p_srcpos_(p_srcpos), p_durp_(p_durp), p_durq_(p_durq), v0_(v0), s0_(s0), p_fixed_(p_fixed),
        p_hasobjects_(p_hasobjects), merge_(mergesilences != 0) {}

  int Run();

 private:
  // Pass 1.
  ReturnCode CountFields();
  ReturnCode ReadFields(int round);
  ReturnCode StartField(int32_t k, int round);
  ReturnCode Number(int32_t* p_i);
  ReturnCode NumericRest(double n, double d, bool ratio);
  ReturnCode Nested(int32_t* p_i, int32_t brace);
  ReturnCode UndeterminedRest(int round);
  void Dropped(int32_t code, int32_t value);
  // Pass 2.
  int Reference(int round, bool* p_again);
  ReturnCode Rests();
  ReturnCode Factors();
  // Pass 3.
  ReturnCode Write();

  // Writing into the current field.
  ReturnCode Put(int32_t code, int32_t value);
  ReturnCode RawPut(int32_t code, int32_t value);
  ReturnCode PutNumber(double x);
  ReturnCode PutTempo(double s, double v);
  ReturnCode WriteTempo();                    // unconditionally; the tempo becomes the last written
  ReturnCode WriteTempoUnlessSame();          // unless it lasts as the last tempo written
  ReturnCode SetTempo(Term scale, Term speed);  // the current tempo from the terms the markers set
  ReturnCode EndField();
  ReturnCode Append(const int32_t* words, int32_t n);
  // Writing into the output.
  ReturnCode Out(int32_t code, int32_t value);
  ReturnCode OutNumber(double x);
  ReturnCode OutTempo(double s, double v);

  Field& F(int32_t k) { return (*tables_.fields)[k]; }
  bool Has(int32_t i) const { return i >= 0 && i + 1 < words_; }
  int32_t Code(int32_t i) const { return (*source_)[i]; }
  int32_t Value(int32_t i) const { return (*source_)[i + 1]; }
  bool NumberAt(int32_t i, double* x) const {
    if (!Has(i + 2) || Code(i) != T1 || Code(i + 2) != T1 || Value(i) < 0 || Value(i + 2) < 0) return false;
    *x = NumberValue(Value(i), Value(i + 2));
    return true;
  }
  // Marks what makes the expression keep its braces (the test at its close brace).
  void Met() { metAtLevel_ = true; }
  void Objects() {
    F(k_).hasObjects = true;
    Met();
  }

  const int depth_;
  const TokenArray source_;
  TokenArray* const p_output_;
  const int32_t outpos_;
  int32_t* const p_outcapacity_;
  int32_t* const p_srcpos_;
  double* const p_durp_;
  double* const p_durq_;
  const Term v0_, s0_;
  char* const p_fixed_;
  char* const p_hasobjects_;
  const bool merge_;

  int32_t words_ = 0;
  int32_t start_ = 0;   // the expression's first word: every round reads from there
  bool comma_ = false, period_ = false;
  FieldTables tables_;
  int32_t nfields_ = 1;

  // Pass 1 state.
  int32_t k_ = 0;
  Term rs_, rv_;               // the tempo as the markers set it
  double s_ = 1., v_ = 1.;     // the same, reduced
  double ls_ = 1., lv_ = 1.;   // the last tempo written
  bool owed_ = false;          // a scale changed since the last tempo written
  bool metAtLevel_ = false;
  bool droppable_ = true;

  // Pass 2 results.
  int32_t ref_ = 0;
  double rp_ = 0., rq_ = 1.;   // the reference duration
  bool fixedRef_ = false;
  double lp_ = 1.;
  bool lpOverflow_ = false;

  int32_t outIndex_ = 0;
};

int Expression::Run() {
  words_ = PairWords(source_);
  start_ = *p_srcpos_;
  const double v0 = v0_.value();
  if (!v0_.finite() || !s0_.finite() || !(s0_.value() >= 0.) || !(v0 > 0.) || v0 > TokenLimit || 1. / v0 > TokenLimit)
    return TellTempoOverflow();
  const int counted = CountFields();
  if (counted != OK) return counted;
  if (tables_.Make(nfields_) != OK) return ABORT;
  // The output handed in is counted short of its size: a capacity that the handle
  // can't hold is not trusted, and one too small to grow by half is made larger.
  if (*p_output_ == nullptr) return ABORT;
  if (*p_outcapacity_ > HandleCount(*p_output_) - kCountedShort)
    *p_outcapacity_ = std::max(0, HandleCount(*p_output_) - kCountedShort);
  if (*p_outcapacity_ < kFieldCounted) {
    if (MySetHandleSize(p_output_, static_cast<Size>(std::max(HandleCount(*p_output_), kFieldWords) *
                                                     static_cast<int32_t>(sizeof(int32_t)))) != OK)
      return ABORT;
    *p_outcapacity_ = std::max(*p_outcapacity_, HandleCount(*p_output_) - kCountedShort);
  }

  // A second round reads the fields again once their undetermined rests have a duration.
  bool again = false;
  for (int round = 0; round == 0 || again; ++round) {
    int r = ReadFields(round);
    if (r != OK) return r;
    r = Reference(round, &again);
    if (r != OK) return r;
  }
  const int r = Factors();
  if (r != OK) return r;
  return Write();
}

ReturnCode Expression::CountFields() {
  int level = 0;
  for (int32_t i = start_; Has(i); i += 2) {
    const int32_t c = Code(i), v = Value(i);
    if (IsEndPair(c, v)) break;
    if (c != T0) continue;
    if (IsOpenBrace(v)) {
      ++level;
    } else if (IsCloseBrace(v)) {
      if (level == 0) break;
      --level;
    } else if (level == 0 && (v == kSignPeriod || v == kSignComma)) {
      if (v == kSignPeriod) period_ = true;
      else comma_ = true;
      if (nfields_ < INT32_MAX / 2) ++nfields_;
    }
  }
  if (period_ && comma_) {
    AlertOrTrace("Error in polymetric expression.\rThe same expression contains both ‘•’ and a comma…"_mr);
    return ABORT;
  }
  return OK;
}

ReturnCode Expression::RawPut(int32_t code, int32_t value) {
  Field& f = F(k_);
  if (f.length + 2 > (*tables_.capacities)[k_] &&
      Check_ic(f.length + 2, tables_.capacities, k_, tables_.buffers) != 1)
    return ABORT;
  int32_t* w = *(*tables_.buffers)[k_];
  w[f.length] = code;
  w[f.length + 1] = value;
  f.length += 2;
  return OK;
}

ReturnCode Expression::Put(int32_t code, int32_t value) {
  if (owed_ && WriteTempoUnlessSame() != OK) return ABORT;
  return RawPut(code, value);
}

ReturnCode Expression::PutNumber(double x) {
  int32_t hi = 0, lo = 0;
  Halves(x, &hi, &lo);
  if (RawPut(T1, hi) != OK) return ABORT;
  return RawPut(T1, lo);
}

ReturnCode Expression::PutTempo(double s, double v) {
  int r = OK;
  if (s > 0. && s < 1.) r = RawPut(T0, kSignInverseScale) == OK ? PutNumber(1. / s) : ABORT;
  else r = RawPut(T0, kSignScale) == OK ? PutNumber(s) : ABORT;
  if (r != OK) return ABORT;
  if (v < 1.) return RawPut(T0, kSignInverseSpeed) == OK ? PutNumber(1. / v) : ABORT;
  return RawPut(T0, kSignSpeed) == OK ? PutNumber(v) : ABORT;
}

ReturnCode Expression::WriteTempo() {
  owed_ = false;
  ls_ = s_;
  lv_ = v_;
  return PutTempo(s_, v_);
}

ReturnCode Expression::WriteTempoUnlessSame() {
  if (SameTempo(kTempoTolerance, s_, v_, ls_, lv_)) {
    owed_ = false;
    return OK;
  }
  return WriteTempo();
}

ReturnCode Expression::SetTempo(Term scale, Term speed) {
  double s = 0., v = 1.;
  if (!ReduceTempo(scale.n * speed.d, scale.d * speed.n, &s, &v)) return TellTempoOverflow();
  rs_ = scale;
  rv_ = speed;
  s_ = s;
  v_ = v;
  return OK;
}

ReturnCode Expression::EndField() {
  Field& f = F(k_);
  if (f.length + 2 > (*tables_.capacities)[k_] &&
      Check_ic(f.length + 2, tables_.capacities, k_, tables_.buffers) != 1)
    return ABORT;
  int32_t* w = *(*tables_.buffers)[k_];
  w[f.length] = w[f.length + 1] = kEndMark;
  return OK;
}

ReturnCode Expression::Append(const int32_t* words, int32_t n) {
  if (n <= 0) return OK;
  if (owed_ && WriteTempoUnlessSame() != OK) return ABORT;
  Field& f = F(k_);
  const int64_t need = static_cast<int64_t>(f.length) + n + 2;
  if (need > INT32_MAX / 4) return ABORT;
  while ((*tables_.capacities)[k_] < need)
    if (Check_ic(static_cast<int32_t>(need), tables_.capacities, k_, tables_.buffers) != 1) return ABORT;
  std::memcpy(*(*tables_.buffers)[k_] + f.length, words, static_cast<std::size_t>(n) * sizeof(int32_t));
  f.length += n;
  return OK;
}

ReturnCode Expression::StartField(int32_t k, int round) {
  k_ = k;
  Field& f = F(k);
  f.durp = 0.;
  f.durq = 1.;
  f.rests = 0;
  f.factor = 1.;
  f.length = 0;
  f.fixed = false;
  f.empty = true;
  f.hasObjects = false;
  f.seen = false;
  // The second round keeps the rest durations the first one found.
  if (round == 0 || k == 0) f.startsWithTempo = false;
  owed_ = false;
  return SetTempo(s0_, v0_);
}

ReturnCode Expression::ReadFields(int round) {
  metAtLevel_ = false;
  droppable_ = true;
  if (StartField(0, round) != OK) return ABORT;
  ls_ = s_;
  lv_ = v_;
  int32_t i = start_;
  for (;;) {
    if (i % kPollWords == 0) {
      const int r = Interruption();
      if (r != OK) return r;
    }
    if (EventState != NO) return EventState;
    if (Panic) return ABORT;
    if (!Has(i) || IsEndPair(Code(i), Value(i))) {
      // The item ends the expression; inside braces, one was left open.
      if (depth_ > 0) return TellUnbalancedBraces();
      return EndField();
    }
    const int32_t c = Code(i), v = Value(i);
    Field& f = F(k_);
    switch (c) {
      case T0:
        switch (v) {
          case kSignScale:
          case kSignInverseScale:
          case kSignSpeed:
          case kSignInverseSpeed: {
            double x = 0.;
            if (!NumberAt(i + 2, &x)) break;   // a sign without its number says nothing
            i += 4;
            f.seen = true;
            const Term term = (v == kSignScale || v == kSignSpeed) ? Term{x, 1.} : Term{1., x};
            if (v == kSignScale || v == kSignInverseScale) {
              if (SetTempo(term, rv_) != OK) return ABORT;
              owed_ = true;
              break;
            }
            // A speed, direct or inverse, fixes the field and is written at once. An
            // infinite speed has no marker.
            if (!(x > 0.)) return TellTempoOverflow();
            if (SetTempo(rs_, term) != OK) return ABORT;
            f.fixed = true;
            *p_fixed_ = 1;
            Met();
            if (WriteTempoUnlessSame() != OK) return ABORT;
            break;
          }
          case kSignOpenBrace:
          case kSignBufferOpen: {
            const int r = Nested(&i, v);
            if (r != OK) return r;
            continue;
          }
          case kSignCloseBrace:
          case kSignBufferClose:
            if (EndField() != OK) return ABORT;
            *p_srcpos_ = i;
            if (metAtLevel_) droppable_ = false;
            return OK;
          case kSignComma:
          case kSignPeriod:
            if (EndField() != OK) return ABORT;
            if (k_ + 1 >= nfields_) {   // more fields than counted: the pass ends
              *p_srcpos_ = i;
              return OK;
            }
            if (StartField(k_ + 1, round) != OK) return ABORT;
            if (WriteTempo() != OK) return ABORT;
            break;
          case kSignRest: {
            const int r = UndeterminedRest(round);
            if (r != OK) return r;
            break;
          }
          case kSignTie:
          case kSignTieEnd:
            if (Put(c, v) != OK) return ABORT;
            f.empty = false;
            Met();
            break;
          default:
            Dropped(c, v);
            break;
        }
        break;
      case T1: {
        const int r = Number(&i);
        if (r != OK) return r;
        continue;
      }
      case T3:
      case T25:
      case T9:
        if (Put(c, v) != OK) return ABORT;
        if (!AddDuration(&f.durp, &f.durq, s_, v_)) return TellDurationRefused(f.durp / f.durq + s_ / v_);
        f.empty = false;
        f.seen = true;
        if (period_ ? (c != T9) : (c == T9 || c == T25 || v > 1)) Objects();
        break;
      case T7:
      case T8:
        if (Put(c, v) != OK) return ABORT;
        f.empty = false;
        f.seen = true;
        if (!period_) Objects();
        break;
      case T43: {
        if (!Has(i + 2) || Code(i + 2) != T43 || v < 1 || Value(i + 2) < 1) break;
        const double p = v, q = Value(i + 2);
        i += 2;
        if (!f.seen) f.startsWithTempo = true;
        // Relative to the expression's incoming tempo, not to the tempo in force.
        if (SetTempo(s0_.times(q), v0_.times(p)) != OK) return ABORT;
        if (WriteTempoUnlessSame() != OK) return ABORT;
        if (!period_) Objects();
        Met();
        break;
      }
      default:
        if (IsControl(c)) {
          if (Put(c, v) != OK) return ABORT;
          f.empty = false;
          if (!period_) Objects();
          Met();
        } else {
          Dropped(c, v);
        }
        break;
    }
    i += 2;
  }
}

void Expression::Dropped(int32_t code, int32_t value) {
  if (!(ShowMessages && (ShowGraphic || !Improvize))) return;
  std::string text;
  if (code == T4) {
    if (MaxVar <= 0) return;
    const char* name = "";
    if (p_Var != nullptr && value >= 1 && value <= Jvar && value < HandleCount(p_Var) && (*p_Var)[value] != nullptr)
      name = *(*p_Var)[value];
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Variable ‘%s’ was found (field level %ld)"_mr, name, static_cast<long>(k_));
    text = line;
  } else if (code == T6) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Unreplaced wild card ‘?%ld’ was found (field level %ld)"_mr,
                  static_cast<long>(value), static_cast<long>(k_));
    text = line;
  } else if (code == T0 && value == kSignWildcard) {
    text = Format("Unreplaced wild card ‘?’ was found (field level %ld)"_mr, k_);
  } else {
    return;
  }
  ShowMessage(0, wMessage, text.c_str());
}

ReturnCode Expression::Number(int32_t* p_i) {
  const int32_t i = *p_i;
  double n = 0.;
  if (!NumberAt(i, &n)) {   // half a number: nothing to read
    *p_i = i + 2;
    return OK;
  }
  double d = 1.;
  bool ratio = false;
  int32_t next = i + 4;
  if (Has(next) && Code(next) == T0 && Value(next) == kSignSpeed && NumberAt(next + 2, &d)) {
    ratio = true;
    next += 6;
  }
  *p_i = next;
  F(k_).seen = true;
  Met();
  return NumericRest(n, d, ratio);
}

ReturnCode Expression::NumericRest(double n, double d, bool ratio) {
  Field& f = F(k_);
  const Term savedS = rs_, savedV = rv_;
  if (ratio) {
    if (!(d > 0.)) return TellTempoOverflow();
    if (n > kRestLimit) LongRest(&n, &d);
    if (SetTempo(rs_, rv_.times(d)) != OK) return ABORT;
    if (WriteTempoUnlessSame() != OK) return ABORT;
  }
  if (n >= 1.) {
    // A field holds at most INT32_MAX words, two per beat of rest: a longer rest is
    // refused before anything is allocated for it.
    if (static_cast<double>(f.length) + 2. * n > static_cast<double>(INT32_MAX)) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "A rest of %.0f beats is longer than an item can hold\r", n);
      Print(wTrace, line);
      return 0;
    }
    // The length is known before the symbols are written: one too long is refused
    // before it takes the memory of its symbols.
    if (!AddDuration(&f.durp, &f.durq, n * s_, v_)) return TellDurationRefused(f.durp / f.durq + n * s_ / v_);
    if (n > kMostRestSymbols) {
      char text[kMessageSize];
      std::snprintf(text, sizeof text,
                    "Can't expand this item: a rest of %.0f symbols lies beyond the %.0f symbols that a rest can hold",
                    n, kMostRestSymbols);
      return RefuseItem(text);
    }
    if (Put(T3, 1) != OK) return ABORT;
    const int64_t count = static_cast<int64_t>(n);
    for (int64_t c = 1; c < count; ++c)
      if (RawPut(T3, 0) != OK) return ABORT;
    if (period_) Objects();
  }
  f.empty = false;
  if (ratio) {
    if (SetTempo(savedS, savedV) != OK) return ABORT;
    if (WriteTempoUnlessSame() != OK) return ABORT;
  }
  return OK;
}

ReturnCode Expression::UndeterminedRest(int round) {
  Field& f = F(k_);
  f.startsWithTempo = false;
  f.seen = true;
  if (round == 0) {
    if (f.rests < INT32_MAX) ++f.rests;
    return OK;
  }
  // Nothing to fill, or symbols that take no time: the rest stays silent.
  if (!(f.restp > 0.) || s_ == 0.) return OK;
  double n = f.restp * v_, d = f.restq * s_;
  if (n >= kRatioBound || d >= kRatioBound) {
    TellComplex();
    if (MakeRatio(kRatioBound, n / d, &n, &d) != 1) return ABORT;
  }
  if (!(n >= 1.) || !(d >= 1.)) return OK;
  return NumericRest(n, d, true);
}

ReturnCode Expression::Nested(int32_t* p_i, int32_t brace) {
  const int32_t i = *p_i;
  if (depth_ + 1 > kMaxBraceNesting) return TellTooDeeplyNested();
  Field& f = F(k_);
  int32_t srcpos = i + 2;
  char fixed = f.fixed ? 1 : 0;
  char objects = 0;
  // The nested expression starts from the tempo as the markers set it, so that a
  // lone scale or speed inside it combines with the other term as written; terms
  // too large for that start from the reduced tempo.
  const bool plain = rs_.n <= TokenLimit && rs_.d <= TokenLimit && rv_.n <= TokenLimit && rv_.d <= TokenLimit;
  const int r = ExpandAt(depth_ + 1, source_, &tables_.work, 0, &tables_.workCapacity, &srcpos, &f.durp, &f.durq,
                         plain ? rv_ : Term{v_, 1.}, &fixed, &objects, plain ? rs_ : Term{s_, 1.}, merge_ ? 1 : 0);
  if (r < OK || r > kExpandedBracesOptional) return r;
  Field& g = F(k_);
  g.fixed = fixed != 0;
  if (objects) Objects();
  *p_i = srcpos + 2;   // past the nested close brace
  if (r == kExpandedEmpty) return OK;
  g.empty = false;
  g.seen = true;
  const bool printed = brace == kSignOpenBrace;
  const int32_t length = LengthOf(&tables_.work);
  if (r != kExpandedBracesOptional && printed) {
    if (Put(T0, kSignOpenBrace) != OK) return ABORT;
    if (Append(*tables_.work, length) != OK) return ABORT;
    if (RawPut(T0, kSignCloseBrace) != OK) return ABORT;
  } else {
    if (r != kExpandedBracesOptional) droppable_ = false;
    if (Append(*tables_.work, length) != OK) return ABORT;
  }
  return WriteTempo();
}

int Expression::Reference(int round, bool* p_again) {
  *p_again = false;
  ref_ = -1;
  fixedRef_ = false;
  bool tempoRef = false;
  lp_ = 1.;
  lpOverflow_ = false;
  bool anyNonEmpty = false, anyRests = false;
  for (int32_t j = 0; j < nfields_; ++j) {
    const Field& f = F(j);
    if (!f.empty) anyNonEmpty = true;
    if (f.rests > 0) anyRests = true;
    if (f.hasObjects) *p_hasobjects_ = 1;
    if (f.rests != 0 || f.durp == 0.) continue;
    if (ref_ < 0) ref_ = j;
    if (!fixedRef_ && !tempoRef && f.startsWithTempo && f.hasObjects && !f.fixed) {
      ref_ = j;
      tempoRef = true;
    }
    if (f.fixed) {
      if (!fixedRef_) {
        ref_ = j;
        fixedRef_ = true;
        *p_fixed_ = 1;
      } else {
        int approx = 0;
        const int same = Equal(kFixedTolerance, f.durp, f.durq, F(ref_).durp, F(ref_).durq, &approx);
        if (same == ABORT) {
          TellOverflow(5);
          return 0;
        }
        if (same != 1) {
          Print(wTrace, Format(comma_ ? "Conflicting field duration (field %ld)…\r"_mr
                                      : "Conflicting beat duration (beat %ld)…\r"_mr,
                               j + 1)
                            .c_str());
          return 0;
        }
      }
    }
    if (!lpOverflow_) {
      int overflow = 0;
      const double t = LCM(lp_, f.durp, &overflow);
      if (t < 1.) {
        TellOverflow(1);
        return 0;
      }
      if (overflow || t >= kRatioBound) {
        TellComplex();
        lpOverflow_ = true;
      } else {
        lp_ = t;
      }
    }
  }
  if (ref_ < 0) {
    ref_ = 0;
    rp_ = 0.;
    rq_ = 1.;
  } else {
    rp_ = F(ref_).durp;
    rq_ = F(ref_).durq;
  }
  if (!anyNonEmpty) {
    if (CheckSize(2, p_outcapacity_, p_output_) != 1) return ABORT;
    (**p_output_)[0] = (**p_output_)[1] = kEndMark;
    return kExpandedEmpty;
  }
  if (!anyRests || round > 0) return OK;
  const int r = Rests();
  if (r != OK) return r;
  *p_again = true;
  return OK;
}

ReturnCode Expression::Rests() {
  for (int32_t j = 0; j < nfields_; ++j) {
    Field& f = F(j);
    const double n = f.rests;
    if (n <= 0) continue;
    double p = 0., q = 1.;
    int sign = 1, approx = 0;
    const int r = Substract(rp_, rq_, f.durp, f.durq, &p, &q, &sign, &approx);
    if (r == 1 && sign * p >= 1. && q >= 1.) {
      p = sign * p;
      double g = GCD(p, n);
      if (g < 1.) g = 1.;
      f.restp = p / g;
      f.restq = q * (n / g);
      continue;
    }
    if (fixedRef_) {
      Print(wTrace, Format(comma_ ? "Not enough time for undetermined rest (field %ld)\r"
                                  : "Not enough time for undetermined rest (beat %ld)\r",
                           j + 1)
                        .c_str());
      return 0;
    }
    if (!(rp_ > 0.)) {
      // No field gives a duration to fill up to: the rests take none.
      f.restp = 0.;
      f.restq = 1.;
      continue;
    }
    // The rests fill the field up to the next multiple of the reference.
    double dp = f.durp, dq = f.durq;
    double g = GCD(dp, n);
    if (g < 1.) g = 1.;
    dp /= g;
    dq *= n / g;
    int overflow = 0;
    const double L = LCM(rq_, dq, &overflow);
    if (L < 1.) {
      TellOverflow(2);
      return ABORT;
    }
    if (overflow || L >= kRatioBound) TellComplex();
    const double a = rp_ * (L / rq_);
    const double b = dp * (L / dq);
    double restp = ((1. + std::floor(b / a)) * a - b) / n;
    double restq = L;
    if (!std::isfinite(restp) || !(restp > 0.)) {
      TellOverflow(2);
      return ABORT;
    }
    if (Simplify(kRatioBound, restp, restq, &restp, &restq) != 1) {
      TellOverflow(2);
      return ABORT;
    }
    f.restp = restp;
    f.restq = restq;
    rp_ = a;
    rq_ = L;
  }
  return OK;
}

ReturnCode Expression::Factors() {
  // The expression's duration: the reference for fields played together; each
  // field that takes time lasts the reference when they follow each other.
  double mult = 1.;
  if (!comma_) {
    mult = 0.;
    for (int32_t j = 0; j < nfields_; ++j)
      if (!F(j).empty && F(j).durp != 0.) mult += 1.;
  }
  if (rp_ != 0. && mult != 0.) {
    if (!AddDuration(p_durp_, p_durq_, rp_ * mult, rq_)) {
      const double beats = *p_durp_ / *p_durq_ + rp_ * mult / rq_;
      if (std::isfinite(beats) && beats > MaxFrac) return TellDurationRefused(beats);
      TellOverflow(comma_ ? 7 : 8);
      return ABORT;
    }
  }
  for (int32_t j = 0; j < nfields_; ++j) F(j).factor = 1.;
  bool exact = !lpOverflow_;
  double L = 1.;
  if (exact) {
    for (int32_t j = 0; j < nfields_; ++j) {
      const Field& f = F(j);
      if (f.empty || f.durp == 0.) continue;
      const double m = lp_ / f.durp;
      int overflow = 0;
      const double t = LCM(L, f.durq * m, &overflow);
      if (t < 1.) {
        TellOverflow(10);
        return ABORT;
      }
      if (overflow || t >= kRatioBound) {
        TellComplex();
        exact = false;
        break;
      }
      L = t;
    }
  }
  for (int32_t j = 0; j < nfields_; ++j) {
    Field& f = F(j);
    if (f.empty || f.durp == 0.) continue;
    if (exact) f.factor = L / (f.durq * (lp_ / f.durp));
    else if (rp_ > 0.) f.factor = (f.durp / f.durq) / (rp_ / rq_);
    if (!std::isfinite(f.factor) || !(f.factor > 0.)) return TellTempoOverflow();
  }
  return OK;
}

ReturnCode Expression::Out(int32_t code, int32_t value) {
  if (outIndex_ + 2 > *p_outcapacity_ && CheckSize(outIndex_ + 2, p_outcapacity_, p_output_) != 1) return ABORT;
  int32_t* w = **p_output_;
  w[outIndex_] = code;
  w[outIndex_ + 1] = value;
  outIndex_ += 2;
  return OK;
}

ReturnCode Expression::OutNumber(double x) {
  int32_t hi = 0, lo = 0;
  Halves(x, &hi, &lo);
  if (Out(T1, hi) != OK) return ABORT;
  return Out(T1, lo);
}

ReturnCode Expression::OutTempo(double s, double v) {
  ls_ = s;
  lv_ = v;
  int r = OK;
  if (s > 0. && s < 1.) r = Out(T0, kSignInverseScale) == OK ? OutNumber(1. / s) : ABORT;
  else r = Out(T0, kSignScale) == OK ? OutNumber(s) : ABORT;
  if (r != OK) return ABORT;
  if (v < 1.) return Out(T0, kSignInverseSpeed) == OK ? OutNumber(1. / v) : ABORT;
  return Out(T0, kSignSpeed) == OK ? OutNumber(v) : ABORT;
}

ReturnCode Expression::Write() {
  outIndex_ = outpos_;
  const double refFactor = F(ref_).factor;
  int32_t written = 0;
  // Fields played together are written when they hold objects; when none does, the
  // reference alone keeps the expression's duration as silence at its place.
  bool objects = false;
  for (int32_t k = 0; k < nfields_; ++k) objects = objects || F(k).hasObjects;
  for (int32_t k = 0; k < nfields_; ++k) {
    const Field& f = F(k);
    if (f.empty || (comma_ && (objects ? !f.hasObjects : k != ref_))) continue;
    const double factor = f.factor;
    // The field's tempo, as exact as the factors allow; its markers are whole numbers.
    double s = 0., v = 1.;
    if (!ReduceTempo(s0_.n * refFactor * v0_.d, s0_.d * v0_.n * factor, &s, &v)) return TellTempoOverflow();
    double cs = s, cv = v;
    if (comma_ && written > 0 && Out(T0, kSignComma) != OK) return ABORT;
    if (comma_ || written == 0 || !(s == ls_ && v == lv_)) {
      if (OutTempo(s, v) != OK) return ABORT;
    }
    ++written;
    bool structure = false, silence = false;
    const TokenArray buffer = (*tables_.buffers)[k];
    for (int32_t i = 0; i + 1 < f.length; i += 2) {
      const int32_t c = (*buffer)[i], val = (*buffer)[i + 1];
      if (c == T0 && (val == kSignScale || val == kSignInverseScale || val == kSignSpeed ||
                      val == kSignInverseSpeed) &&
          i + 5 < f.length && (*buffer)[i + 2] == T1 && (*buffer)[i + 4] == T1) {
        const double x = NumberValue((*buffer)[i + 3], (*buffer)[i + 5]);
        i += 4;
        silence = false;
        switch (val) {
          case kSignScale: cs = x * refFactor; continue;
          case kSignInverseScale: cs = x > 0. ? refFactor / x : 0.; continue;
          case kSignSpeed: cv = x * factor; break;
          default: cv = x > 0. ? factor / x : 0.; break;
        }
        if (!ReduceTempo(cs, cv, &s, &v)) return TellTempoOverflow();
        if (structure || !SameTempo(kTempoTolerance, s, v, ls_, lv_)) {
          if (OutTempo(s, v) != OK) return ABORT;
          structure = false;
        }
        continue;
      }
      if (c == T0 && (val == kSignBufferOpen || val == kSignBufferClose)) continue;
      if (c == T0 && (val == kSignOpenBrace || val == kSignCloseBrace || val == kSignComma)) structure = true;
      if (c == T3 && val == 1) {
        if (Out(T3, merge_ && silence ? 0 : 1) != OK) return ABORT;
        silence = true;
        continue;
      }
      silence = false;
      if (Out(c, val) != OK) return ABORT;
    }
  }
  if (outIndex_ + 2 > *p_outcapacity_ && CheckSize(outIndex_ + 2, p_outcapacity_, p_output_) != 1) return ABORT;
  (**p_output_)[outIndex_] = (**p_output_)[outIndex_ + 1] = kEndMark;
  int result = written == 1 ? kExpandedOneField : OK;
  if (droppable_) result = kExpandedBracesOptional;
  return result;
}

ReturnCode ExpandAt(int depth, TokenArray source, TokenArray* p_output, int32_t outpos, int32_t* p_outcapacity,
             int32_t* p_srcpos, double* p_durp, double* p_durq, Term v0, char* p_fixed, char* p_hasobjects,
             Term s0, int mergesilences) {
  int r = ABORT;
  if (source != nullptr && p_output != nullptr && p_outcapacity != nullptr && p_srcpos != nullptr &&
      p_durp != nullptr && p_durq != nullptr && p_fixed != nullptr && p_hasobjects != nullptr && outpos >= 0) {
    Expression e(depth, source, p_output, outpos, p_outcapacity, p_srcpos, p_durp, p_durq, v0, p_fixed,
                 p_hasobjects, s0, mergesilences);
    r = e.Run();
  }
  if (CheckEmergency() != 1) return ABORT;
  return r;
}

}  // namespace

int TellUnbalancedBraces() {
  AlertOrTrace("Incorrect polymetric expression(s): ‘{’ and ‘}’ are not balanced. Can't proceed further…"_mr);
  return 0;
}

int TellTooDeeplyNested() {
  AlertOrTrace(Format("Polymetric expression is nested too deeply (more than %ld levels of braces). Can't proceed "
                      "further…"_mr,
                      kMaxBraceNesting)
                   .c_str());
  return 0;
}

ReturnCode PolyExpand(TokenArray source, TokenArray* p_output, int32_t outpos, int32_t* p_outcapacity,
               int32_t* p_srcpos, double* p_durp, double* p_durq, double v0, char* p_fixed,
               char* p_hasobjects, double s0, int mergesilences) {
  return ExpandAt(0, source, p_output, outpos, p_outcapacity, p_srcpos, p_durp, p_durq, TermOf(v0), p_fixed,
                  p_hasobjects, TermOf(s0), mergesilences);
}
