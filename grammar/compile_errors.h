#pragma once
// The compiler error table: the numbered syntax and structure errors that the
// compilers, the encoder and a few play stages report, and whether each one must
// stop the compilation under way.

#include <cstdint>

inline constexpr int kErrorCount = 56;   // codes 0 to 55; 0 is never reported

extern const char* const err[kErrorCount];   // message of each code (Mac Roman)
extern const int fatal[kErrorCount];         // 1 when the code aborts the compilation

// Prints "§§§ Error code n: message" into the Trace window, with " in gram#g rule r"
// when igram is not 0, and returns the code's fatal flag; 1 and nothing printed for
// a negative code.
int ShowError(int32_t code, int32_t igram, int32_t irul);
