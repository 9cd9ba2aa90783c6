/*
 * Takes numbers out of a text line at a position the caller holds, and turns doubles back into
 * text. Each reader wraps the line and the position in a Cursor through Over, then takes
 * characters one at a time, moving the caller's position as it goes. GetInteger and GetLong share
 * ReadSigned and differ in when they stay silent; the hexadecimal, unsigned and float readers run
 * their own loops. The integer range tests come before a digit is accepted, so a refused number
 * leaves the position on the digit that was one too many.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/characters.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/windows.h"

namespace {

// The -1 for anything but a hexadecimal digit is what ends GetHexa's loop, including for the '\0'
// that Here gives at the end of the line.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The line's length, and whether the position lies on a character of it.
struct Cursor {
  const char* line;
  int32_t length;
  // Points at the caller's own variable: every step forward is seen by the caller at once, even
  // when the read then fails.
  int32_t* pos;
  // A negative position counts as the end, so Here never reads before the line.
  bool AtEnd() const { return *pos < 0 || *pos >= length; }
  char Here() const { return AtEnd() ? '\0' : line[*pos]; }
};

Cursor Over(const char* line, int32_t* p_pos) {
  // A null line is treated as an empty one, so the readers need no null test of their own for it.
  const int32_t length = line ? static_cast<int32_t>(std::strlen(line)) : 0;
  return Cursor{line ? line : "", length, p_pos};
}

void PrintMaximum(const char* format, long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  Print(wTrace, text);
}

enum class SignedRead { Value, NoDigit, TooLarge };

// An optional '-' then decimal digits, refused once the value would reach Infpos.
SignedRead ReadSigned(Cursor& c, int32_t* value) {
  int sign = 1;
  if (c.Here() == '-') {
    sign = -1;
    ++*c.pos;
  }
  int64_t v = 0;
  bool digit = false;
  while (IsDigit(c.Here())) {
    const int d = c.Here() - '0';
    // The magnitude is tested before the sign is applied, so the limits are symmetrical: after
    // 214748364 a further 6 is taken, but a 7 makes 2147483647 and is refused, with or without a
    // '-'. The 64-bit v keeps the test itself from overflowing.
    if (v * 10 + d >= Infpos) return SignedRead::TooLarge;
    v = v * 10 + d;
    digit = true;
    ++*c.pos;
  }
  // A lone '-' ends here with the position already past it.
  if (!digit) return SignedRead::NoDigit;
  *value = static_cast<int32_t>(sign * v);
  return SignedRead::Value;
}

}  // namespace

int32_t GetInteger(int quiet, const char* line, int32_t* p_pos) {
  if (p_pos == nullptr) return Infpos;
  Cursor c = Over(line, p_pos);
  if (quiet && c.AtEnd()) return Infpos;
  int32_t value = 0;
  // The message is held back in quiet mode and while InitOn is set; the returned Infpos is the
  // same either way.
  const bool say = !quiet && !InitOn;
  switch (ReadSigned(c, &value)) {
    case SignedRead::Value:
      return value;
    case SignedRead::NoDigit:
      if (say) Print(wTrace, "\rNumber missing.\r");
      return Infpos;
    case SignedRead::TooLarge:
      if (say) PrintMaximum("\rMaximum value: %ld.\r", kLongMax);
      return Infpos;
  }
  return Infpos;
}

int32_t GetLong(const char* line, int32_t* p_pos) {
  if (p_pos == nullptr) return Infpos;
  Cursor c = Over(line, p_pos);
  if (c.AtEnd()) return Infpos;
  int32_t value = 0;
  switch (ReadSigned(c, &value)) {
    case SignedRead::Value:
      return value;
    case SignedRead::NoDigit:
      Print(wTrace, "\rNumber missing.\r");
      return Infpos;
    case SignedRead::TooLarge:
      PrintMaximum("\rMaximum value: %ld.\r", kLongMax);
      return Infpos;
  }
  return Infpos;
}

int32_t GetHexa(const char* line, int32_t* p_pos) {
  if (p_pos == nullptr) return Infpos;
  Cursor c = Over(line, p_pos);
  if (c.AtEnd()) return Infpos;
  if (c.Here() == '-') {
    Print(wTrace, "\rHexadecimal number should not be negative");
    return Infpos;
  }
  int64_t v = 0;
  bool digit = false;
  // "1F" gives 1, then 1 * 16 + 15 = 31. There is no prefix handling: "0x1F" gives 0 and leaves
  // the position on the 'x'.
  for (int d = HexDigit(c.Here()); d >= 0; d = HexDigit(c.Here())) {
    // Past 32 bits the value would wrap: it is refused as GetLong refuses it.
    if (v * 16 + d >= Infpos) {
      PrintMaximum("\rMaximum value: %ld.\r", kLongMax);
      return Infpos;
    }
    v = v * 16 + d;
    digit = true;
    ++*c.pos;
  }
  if (!digit) {
    Print(wTrace, "\rNumber missing.\r");
    return Infpos;
  }
  return static_cast<int32_t>(v);
}

uint32_t GetUnsigned(const char* line, int32_t* p_pos) {
  if (p_pos == nullptr) return kUnsignedError;
  Cursor c = Over(line, p_pos);
  if (c.AtEnd()) return kUnsignedError;
  if (c.Here() == '-') {
    Print(wTrace, "\rUnsigned integer should not be negative");
    return kUnsignedError;
  }
  uint64_t v = 0;
  bool digit = false;
  while (IsDigit(c.Here())) {
    const uint64_t next = v * 10 + static_cast<uint64_t>(c.Here() - '0');
    // Stopping at 4294967293 keeps kUnsignedError, one higher, from ever being the value of a
    // number that was read.
    if (next > kUnsignedMax) {
      PrintMaximum("\rMaximum unsigned value: %ld.\r", static_cast<long>(kUnsignedMax));
      return kUnsignedError;
    }
    v = next;
    digit = true;
    ++*c.pos;
  }
  if (!digit) {
    Print(wTrace, "\rNumber missing.\r");
    return kUnsignedError;
  }
  return static_cast<uint32_t>(v);
}

double GetDouble(const char* line, int32_t* p_pos) {
  if (p_pos == nullptr) return -1.;
  Cursor c = Over(line, p_pos);
  if (c.AtEnd()) return -1.;
  double sign = 1., value = 0., scale = 1.;
  bool signRead = false, point = false, digit = false;
  // The step is in the loop header, so the break and the error returns leave the position on the
  // character that stopped the read. "1e5" gives 1 and stops on the 'e'.
  for (;; ++*c.pos) {
    const char ch = c.Here();
    if (ch == '+' || ch == '-') {
      if (signRead || digit) {
        Print(wTrace, "\rIncorrect sign in float number.\r");
        return -1.;
      }
      signRead = true;
      if (ch == '-') sign = -1.;
    } else if (ch == '.') {
      if (point) {
        Print(wTrace, "\rSeveral decimal points in float number.\r");
        return -1.;
      }
      point = true;
    } else if (IsDigit(ch)) {
      digit = true;
      if (point) {
        // After the point each digit is divided by a growing power of ten: for "-12.53" value goes
        // 1, 12, 12.5, 12.53, and the sign is applied at the end.
        scale *= 10.;
        value += (ch - '0') / scale;
      } else {
        value = value * 10. + (ch - '0');
      }
    } else {
      break;
    }
  }
  if (!digit) {
    Print(wTrace, "\rFloat number incorrect or missing.\r");
    return -1.;
  }
  return value * sign;
}

int WriteFloatToLine(char* line, double x) {
  if (line == nullptr) return 1;
  // Out of the 32-bit range the conversion to a whole number is undefined; the bounds stand for it.
  if (x >= static_cast<double>(Infpos)) x = Infpos;
  if (x < -static_cast<double>(Infpos)) x = -static_cast<double>(Infpos);
  // An infinity has already become a bound above; a NaN passes both comparisons and takes the
  // "%.2f" branch. 3.0 gives "3" and 2.5 gives "2.50". The bounds also keep the text inside
  // kFloatLineSize: "-2147483646.50" is 14 characters and the terminator.
  if (std::isfinite(x) && x == std::trunc(x))
    std::snprintf(line, kFloatLineSize, "%ld", static_cast<long>(x));
  else
    std::snprintf(line, kFloatLineSize, "%.2f", x);
  return 1;
}

std::string FixedText(double x, int decimals) {
  if (decimals < 0) decimals = 0;
  // Room for the 309 integer digits of the largest double, the point and the decimals.
  char text[400];
  // std::to_chars ignores the locale and writes no terminator, which is why the string below is
  // built up to r.ptr. With decimals held to 17, the longest text is a sign, 309 digits, a point
  // and 17 digits, 328 characters.
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals > 17 ? 17 : decimals);
  if (r.ec != std::errc()) return std::string();
  return std::string(text, r.ptr);
}
