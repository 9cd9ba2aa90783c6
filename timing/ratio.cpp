/*
 * Reduces ratios held in doubles and reads decimal text into a value with its numerator and
 * denominator. Simplify turns both terms into whole numbers, then alternates division by their GCD
 * with rounded division by ten until they fit the limit, so a tight limit costs precision. Myatof
 * works apart from it and leaves its fraction unreduced.
 */
#include "timing/ratio.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"

uint32_t GCD(double a, double b) {
  // Checked before the casts, since converting a double outside the range of uint32_t is
  // undefined.
  if (a < 1. || b < 1. || a >= 4294967295. || b >= 4294967295.) return 0;
  uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
  while (y != 0) {
    const uint32_t r = x % y;
    x = y;
    y = r;
  }
  return x;
}

double Round(double x) {
  double w = 0.;
  const double f = std::modf(x, &w);
  if (x >= 0.) return f >= 0.5 ? w + 1. : w;
  return f > -0.5 ? w : w - 1.;
}

int Simplify(double limit, double p, double q, double* p2, double* q2) {
  // Terms that can't be brought under the limit by dividing by ten.
  if (!(limit >= 1.) || !std::isfinite(p) || !std::isfinite(q)) {
    *p2 = 0.;
    *q2 = 0.;
    return 0;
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
    // The term below 1 becomes exactly 1000 and the other absorbs the scaling: 0.5/3 gives
    // 1000/6000, which the loop reduces to 1/6.
    q = Round(q * 1000. / p);
    p = 1000.;
  } else if (q < 1.) {
    p = Round(p * 1000. / q);
    q = 1000.;
  } else {
    double whole = 0.;
    if (std::modf(p, &whole) > 0.001) {
      p = Round(p * 1000.);
      q = q * 1000.;
    }
    if (std::modf(q, &whole) > 0.001) {
      q = Round(q * 1000.);
      p = p * 1000.;
    }
  }
  while (true) {
    // GCD answers 0 for terms too large for it; they are then left undivided here and shrink by
    // tens below.
    const uint32_t g = GCD(p, q);
    if (g > 1) {
      p /= g;
      q /= g;
    }
    if (p <= limit && q <= limit) break;
    p = Round(p / 10.);
    q = Round(q / 10.);
  }
  // Rounding by tens can wipe out the denominator: 1000/1 with limit 10 ends as 10/0 and returns
  // 0.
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

double Myatof(const char* s, long* num, long* den) {
  // One below Infneg, so that callers can recognise a refusal with x < Infneg.
  const double invalid = static_cast<double>(Infneg) - 1.;
  if (num) *num = 0;
  if (den) *den = 1;
  if (s == nullptr) return invalid;
  const char* p = s;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  long sign = 1;
  if (*p == '-') {
    sign = -1;
    ++p;
  }
  if (*p == '+') {
    if (sign < 0) return invalid;
    ++p;
  }
  long v = 0, scale = 1;
  bool separator = false, digits = false;
  char line[kMessageSize];
  for (; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '.' || c == ',') {
      if (separator) {
        std::snprintf(line, sizeof line, "Two decimal points or commas. Can't accept ‘%s’ as a number…"_mr, s);
        Print(wTrace, line);
        return invalid;
      }
      separator = true;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) return invalid;
    const long next = v * 10 + (c - '0');
    // Past the largest numerator, or past the largest denominator after the separator.
    if (next > Infpos || (separator && scale > Infpos / 10)) {
      std::snprintf(line, sizeof line, "Number ‘%s’ creates overflow. Max value is %ld…"_mr, s, static_cast<long>(Infpos));
      Print(wTrace, line);
      // Surplus decimals are dropped and the digits already read stand, but an overflowing whole
      // part makes the text invalid.
      if (!separator) return invalid;
      break;
    }
    v = next;
    digits = true;
    if (separator) scale *= 10;
  }
  if (!digits) return invalid;
  if (num) *num = sign * v;
  // "3.25" arrives here with v = 325 and scale = 100, giving 325/100.
  if (den) *den = scale;
  return static_cast<double>(sign * v) / static_cast<double>(scale);
}
