#pragma once
// Number readers: integers, hexadecimal, unsigned and decimal numbers taken out of
// a NUL-terminated line at a moving position. None skips blanks: the caller puts
// the position on the number; it is left on the first character not taken. Errors
// are printed in the Trace window and the reader's error value is returned, which
// callers test for. Every reader reads decimal digits as decimal ("010" is ten).

#include <cstdint>
#include <string>

#include "core/return_code.h"

inline constexpr uint32_t kUnsignedError = 4294967294u;   // GetUnsigned's error value (-2 as signed)
inline constexpr uint32_t kUnsignedMax = 4294967293u;
inline constexpr int32_t kLongMax = 2147483646;           // the largest value GetLong and GetInteger take

// An optional '-' and decimal digits; Infpos when there is none ("\rNumber missing.\r" unless
// quiet or InitOn) or the value reaches Infpos. Quiet and at the end: Infpos at once.
int32_t GetInteger(int quiet, const char* line, int32_t* p_pos);
// An optional '-' and decimal digits below Infpos; Infpos at the end, without digits or when too large.
int32_t GetLong(const char* line, int32_t* p_pos);
// Hexadecimal digits; Infpos at the end, for a '-', without digits or when too large.
int32_t GetHexa(const char* line, int32_t* p_pos);
// Decimal digits up to kUnsignedMax; kUnsignedError at the end, for a '-', without digits or beyond.
uint32_t GetUnsigned(const char* line, int32_t* p_pos);
// An optional sign, digits and at most one point (no exponent); -1.0 at the end or when malformed.
double GetDouble(const char* line, int32_t* p_pos);

inline constexpr int kFloatLineSize = 16;   // what WriteFloatToLine may write, terminator included
// x as "%ld" when whole, else "%.2f"; 2147483647 or more as 2147483647 (below -2147483647 as -2147483647).
int WriteFloatToLine(char* line, double x);

// x with `decimals` digits after a point, as "%.*f" prints it in the C locale, whatever
// the user's locale: files that other programs read never get a decimal comma.
std::string FixedText(double x, int decimals);
