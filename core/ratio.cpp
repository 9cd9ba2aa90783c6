/*
 * Computes with fractions whose terms are whole numbers held in doubles, exactly while they fit 32
 * bits and by rounding after that. Equal, Add and Substract bring both fractions to the common
 * denominator that LCM finds; when it doesn't fit, they fall back on floating-point quotients,
 * which Add and Substract turn back into fractions through MakeRatio. Simplify does the reduction
 * for MakeRatio and FloatToNiceRatio, the latter taking its terms from the decimal text that
 * Myatof parses. SaidTooComplex is the state kept between calls: once set, TellComplex stays
 * silent until it is 0 again.
 */
#include "core/ratio.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/characters.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"

int SaidTooComplex;

void InitRatioGlobals() { SaidTooComplex = 0; }

namespace {

bool Finite(double x) { return std::isfinite(x); }

// A term that takes part in exact arithmetic: 1 to 4294967294 (NaN is not one).
bool ExactTerm(double x) { return x >= 1. && x < kRatioBound; }

// Fractional part with the sign of x.
double FractionOf(double x) {
  double whole = 0.;
  return std::modf(x, &whole);
}

}  // namespace

uint32_t GCD(double a, double b) {
  // Tested before the casts, since converting NaN or a double beyond 32 bits to unsigned is
  // undefined.
  if (!ExactTerm(a) || !ExactTerm(b)) return 0;
  uint32_t x = static_cast<uint32_t>(a);
  uint32_t y = static_cast<uint32_t>(b);
  // A smaller first term costs one extra round: 12, 18 becomes 18, 12, then 12, 6, then 6, 0 and
  // gives 6.
  while (y != 0) {
    const uint32_t r = x % y;
    x = y;
    y = r;
  }
  return x;
}

int Eucl(uint32_t a, uint32_t b, uint32_t* quotient, uint32_t* remainder) {
  if (b == 0) return -1;
  const uint32_t r = a % b;
  if (remainder) *remainder = r;
  if (quotient) *quotient = (a - r) / b;
  return 0;
}

double Round(double x) {
  double whole = 0.;
  const double f = std::modf(x, &whole);
  // The fraction has the sign of x, so negatives need their own test: -2.5 splits into -2 and -0.5
  // and gives -3.
  if (x >= 0.) return f >= 0.5 ? whole + 1. : whole;
  return f > -0.5 ? whole : whole - 1.;
}

int Simplify(double limit, double p, double q, double* p2, double* q2) {
  double dummyP = 0., dummyQ = 0.;
  if (!p2) p2 = &dummyP;
  if (!q2) q2 = &dummyQ;
  // A term that is not a number has no ratio; 0/1 keeps a careless caller from dividing by 0.
  if (!Finite(p) || !Finite(q) || std::isnan(limit)) {
    *p2 = 0.;
    *q2 = 1.;
    return 0;
  }
  // The sign belongs on p; a negative denominator would otherwise lose the value.
  if (q < 0.) {
    q = -q;
    p = -p;
  }
  const double sign = p < 0. ? -1. : 1.;
  p = std::fabs(p);
  if (p == 0.) {
    *p2 = 0.;
    *q2 = 1.;
    return 1;
  }
  if (q == 0.) {
    *p2 = sign * p;
    *q2 = 0.;
    return 0;
  }
  // Whole terms, keeping three decimals.
  if (p < 1.) {
    // A term below 1 is set to 1000 and the other scaled to match: 0.5/3 becomes 1000/6000, later
    // 1/6.
    q = Round(q * 1000. / p);
    p = 1000.;
  } else if (q < 1.) {
    p = Round(p * 1000. / q);
    q = 1000.;
  } else {
    if (FractionOf(p) > 0.001) {
      p = Round(p * 1000.);
      q = q * 1000.;
    }
    if (FractionOf(q) > 0.001) {
      q = Round(q * 1000.);
      p = p * 1000.;
    }
  }
  // Scaling can overflow to infinity, and an infinite term would never come under a finite limit
  // in the loop below.
  if (!Finite(p) || !Finite(q)) {
    *p2 = 0.;
    *q2 = 1.;
    return 0;
  }
  // Reduces again after each rounding, which can create a new common factor: with limit 100,
  // 1234/1000 goes to 617/500, then 62/50, then 31/25. A term too large for GCD gives 0, and both
  // terms just shrink by ten.
  for (;;) {
    const uint32_t g = GCD(p, q);
    if (g > 1) {
      p /= g;
      q /= g;
    }
    if (!(p > limit || q > limit)) break;
    if (p == 0. && q == 0.) break;   // nothing left to bring under a limit below 0
    p = Round(p / 10.);
    q = Round(q / 10.);
  }
  // The denominator can be rounded away: with limit 100, 5000/1 shrinks to 500/0, then 50/0, and
  // the result is 0.
  const int result = q >= 1. ? 1 : 0;
  if (p < 1.) {
    *p2 = 0.;
    *q2 = 1.;
  } else {
    *p2 = sign * p;
    *q2 = q;
  }
  return result;
}

double LCM(double a, double b, int* overflow) {
  int dummy = 0;
  if (!overflow) overflow = &dummy;
  *overflow = 0;
  // Comes before the range checks, so two zeros give 0 with no overflow; callers must still test
  // the result for being at least 1.
  if (a == b) return a;
  if (!(a >= 1.) || !(b >= 1.)) {   // also NaN
    *overflow = 1;
    return 0.;
  }
  const uint32_t g = GCD(a, b);
  if (g == 0) {
    TellComplex();
    *overflow = 1;
    return a > b ? a : b;
  }
  // The product may reach the bound with *overflow still 0, so callers also compare it with
  // kRatioBound.
  return a / g * b;
}

ReturnCode Equal(double tolerance, double p1, double q1, double p2, double q2, int* approx) {
  int dummy = 0;
  if (!approx) approx = &dummy;
  *approx = 0;
  // Two zero numerators are equal even over a zero denominator, so this precedes the denominator
  // test.
  if (p1 == 0. && p2 == 0.) return 1;
  if (q1 == 0. || q2 == 0. || !Finite(p1) || !Finite(q1) || !Finite(p2) || !Finite(q2)) {
    *approx = 1;
    return ABORT;
  }
  int overflow = 0;
  const double L = LCM(q1, q2, &overflow);
  if (L >= 1. && L < kRatioBound && !overflow) return (L / q1 * p1 == L / q2 * p2) ? 1 : 0;
  *approx = 1;
  const double x1 = p1 / q1;
  const double x2 = p2 / q2;
  // Relative to 0 no other value is near.
  if (x1 == 0.) return 0;
  // The difference is measured against the first fraction, so swapping the two can change the
  // answer near the tolerance.
  return tolerance > std::fabs(x1 - x2) / std::fabs(x1) ? 1 : 0;
}

uint32_t LCMofTable(const uint32_t* table, int n, int* overflow) {
  int dummy = 0;
  if (!overflow) overflow = &dummy;
  *overflow = 0;
  double L = 1.;
  if (table == nullptr) return 1;
  for (int i = 0; i < n; ++i) {
    int over = 0;
    const double t = LCM(L, static_cast<double>(table[i]), &over);
    if (over) *overflow = 1;
    // L keeps the multiple of the values before the failing one, which still fits the return type:
    // 4, 6, 0 gives 12.
    if (t < 1. || t >= kRatioBound || over) break;
    L = t;
  }
  return static_cast<uint32_t>(L);
}

int MyInt(double x) {
  // The nudge is away from zero on both sides, so truncation also turns -2.9999999 into -3.
  const double y = 1.00001 * x;
  // Out of range the conversion is undefined: the sentinels stand for "too large".
  if (std::isnan(y)) return 0;
  if (y >= static_cast<double>(Infpos)) return Infpos;
  if (y <= static_cast<double>(Infneg)) return Infneg;
  return static_cast<int>(y);
}

namespace {

// MakeRatio's failure: the outputs hold what the rounding left.
int RatioOverflow() {
  if (Beta) Print(wTrace, "\rCalculation overflow…"_mr);
  TellComplex();
  return 0;
}

}  // namespace

int MakeRatio(double limit, double x, double* p, double* q) {
  double dummyP = 0., dummyQ = 0.;
  if (!p) p = &dummyP;
  if (!q) q = &dummyQ;
  if (!Finite(x) || !Finite(limit)) {
    *p = 0.;
    *q = 1.;
    return RatioOverflow();
  }
  const double sign = x < 0. ? -1. : 1.;
  double m = std::fabs(x);
  double precision = 1., threshold = 0.1;
  if (limit >= 100.) {
    precision = 100. / limit;
    threshold = precision / 10.;
  }
  // This also removes 0, on which the loop that raises m to 1 would never end.
  if (m < threshold) {
    *p = 0.;
    *q = 1.;
    return 1;
  }
  double e = 1.;
  while (m > 10.) {
    m *= 0.1;
    e *= 0.1;
  }
  while (m < 1.) {
    m *= 10.;
    e *= 10.;
  }
  bool snapped = false;
  // m / e stays near |x| while both grow by tens, and m snaps to a whole number once it is within
  // precision. For 0.333 with limit 1000, m and e go from 3.33 and 10 to 33.3 and 100, then stop
  // because e would reach the limit: 33/100.
  for (;;) {
    const double d = std::fabs(m - Round(m));
    if (d != 0. && d < precision) {
      m = Round(m);
      snapped = true;
    } else {
      snapped = false;
    }
    if (m * 10. >= limit || e * 10. >= limit) break;
    m *= 10.;
    e *= 10.;
  }
  const double pp = snapped ? m : Round(m);
  // An x above the limit stops the growth with e below 1: 5000 with limit 1000 ends at 500 and
  // 0.1, so the denominator rounds to 0 and the call fails.
  const double qq = Round(e);
  double p2 = 0., q2 = 1.;
  const int r = Simplify(limit, pp, qq, &p2, &q2);
  *p = sign * p2;
  *q = q2;
  if (r == 1 && q2 >= 1.) return 1;
  return RatioOverflow();
}

int Add(double p1, double q1, double p2, double q2, double* p, double* q, int* approx) {
  int dummy = 0;
  if (!approx) approx = &dummy;
  *approx = 0;
  if (!Finite(p1) || !Finite(q1) || !Finite(p2) || !Finite(q2)) return 0;
  if (p2 == 0.) {
    *p = p1;
    *q = q1;
    return 1;
  }
  if (q1 == 0. || q2 == 0.) return 0;
  int overflow = 0;
  const double L = LCM(q1, q2, &overflow);
  if (L >= 1. && L < kRatioBound && !overflow) {
    // For 1/6 + 1/3, L is 6 and n is 1 + 2 = 3; dividing both by their GCD 3 gives 1/2.
    const double n = L / q1 * p1 + L / q2 * p2;
    double g = GCD(std::fabs(n), L);
    if (g == 0.) g = 1.;
    // n = 0 gives 0 over L/g; the value 0 is always returned as 0/1.
    if (n == 0.) {
      *p = 0.;
      *q = 1.;
    } else {
      *p = n / g;
      *q = L / g;
    }
    return 1;
  }
  *approx = 1;
  return MakeRatio(kRatioBound, p1 / q1 + p2 / q2, p, q);
}

int Substract(double p1, double q1, double p2, double q2, double* p, double* q, int* sign, int* approx) {
  int dummyApprox = 0, dummySign = 0;
  if (!approx) approx = &dummyApprox;
  if (!sign) sign = &dummySign;
  *approx = 0;
  *sign = 1;
  if (!Finite(p1) || !Finite(q1) || !Finite(p2) || !Finite(q2)) return 0;
  if (p2 == 0.) {
    *p = p1;
    *q = q1;
    return 1;
  }
  if (q1 == 0. || q2 == 0.) return 0;   // no ratio to subtract from or with
  int overflow = 0;
  const double L = LCM(q1, q2, &overflow);
  if (L >= 1. && L < kRatioBound && !overflow) {
    const double a = L / q1 * p1;
    const double b = L / q2 * p2;
    double difference = 0.;
    // The order decides *sign, keeping the difference positive for GCD: 1/4 - 1/3 gives 3 and 4
    // over 12, so 1/12 with *sign -1.
    if (a > b) {
      difference = a - b;
    } else {
      *sign = -1;
      difference = b - a;
    }
    double g = GCD(difference, L);
    if (g == 0.) g = 1.;
    if (difference == 0.) {
      *p = 0.;
      *q = 1.;
    } else {
      *p = difference / g;
      *q = L / g;
    }
    return 1;
  }
  *approx = 1;
  // On this path a negative result keeps its sign in *p and *sign stays 1.
  return MakeRatio(kRatioBound, p1 / q1 - p2 / q2, p, q);
}

double Myatof(const char* s, int32_t* num, int32_t* den) {
  int32_t dummyNum = 0, dummyDen = 0;
  if (!num) num = &dummyNum;
  if (!den) den = &dummyDen;
  *num = 0;
  *den = 1;
  if (s == nullptr) return 0.;
  const char* c = s;
  while (*c != '\0' && IsWhiteSpace(*c)) ++c;
  int32_t sign = 1;
  if (*c == '-') {
    sign = -1;
    ++c;
  }
  // "-+" is refused here; "+-" fails in the digit loop, where a sign is no digit.
  if (*c == '+') {
    if (sign < 0) return kNotANumber;
    ++c;
  }
  // den stays a 32-bit power of ten: digits past the ninth decimal are dropped.
  constexpr int32_t kMaxScale = 1000000000;
  int64_t v = 0;
  int32_t scale = 1;
  bool separator = false;
  bool stopped = false;   // the overflow notice was given: later digits are dropped
  for (; *c != '\0'; ++c) {
    const char ch = *c;
    if (ch == '.' || ch == ',') {
      if (separator) {
        const std::string text = "Two decimal points or commas. Can't accept ‘"_mr + std::string(s) +
                                 "’ as a number…"_mr;
        Print(wTrace, text.c_str());
        return kNotANumber;
      }
      separator = true;
      continue;
    }
    if (ch < '0' || ch > '9') return kNotANumber;
    if (stopped) continue;   // the rest is only checked for being a number
    const int64_t next = v * 10 + (ch - '0');
    if (next <= Infpos && separator && scale >= kMaxScale) continue;
    if (next > Infpos) {
      char max[24];
      std::snprintf(max, sizeof max, "%ld", static_cast<long>(Infpos));
      const std::string text =
          "Number ‘"_mr + std::string(s) + "’ creates overflow. Max value is "_mr + max + "…"_mr;
      Print(wTrace, text.c_str());
      // Overflow in the whole part refuses the number, but among the decimals it only costs
      // precision: 3.1415926535 stops at 314159265/100000000.
      if (!separator) return kNotANumber;
      stopped = true;
      continue;
    }
    v = next;
    if (separator) scale *= 10;
  }
  *num = sign * static_cast<int32_t>(v);
  *den = scale;
  return static_cast<double>(sign) * static_cast<double>(v) / static_cast<double>(scale);
}

int FloatToNiceRatio(const char* s, uint32_t* p, uint32_t* q) {
  int32_t num = 0, den = 1;
  const double x = Myatof(s, &num, &den);
  // kNotANumber lies just below Infneg, so this catches refused text and no real number.
  if (x < static_cast<double>(Infneg)) return 0;
  // Negative numbers end here too, so the unsigned outputs never receive one.
  if (x < 0.0001) {
    if (p) *p = 0;
    if (q) *q = 1;
    return 1;
  }
  double p2 = 0., q2 = 1.;
  // Both terms are whole and below the limit, so this only divides by the GCD: "2.50" arrives as
  // 250/100 and leaves as 5/2.
  Simplify(kRatioBound, num, den, &p2, &q2);
  if (p) *p = static_cast<uint32_t>(p2);
  if (q) *q = static_cast<uint32_t>(q2);
  return 1;
}

int TellComplex() {
  if (SaidTooComplex) return 1;
  SaidTooComplex = 1;
  const char* text = "Formula is too complex. Roundings are performed…"_mr;
  FlashInfo(text);
  if (ShowMessages) ShowMessage(1, wMessage, text);
  return 1;
}
