#pragma once
// Continuous-parameter streaks: the values that performance-control tokens give.

#include <cstdint>

// The value of control token (code, value) on the channel: as written, or for the
// controls that accept one, the current value of the K parameter a value above 127
// names (value - 128). Infpos for a value out of range.
double FindValue(int32_t code, int32_t value, int channel);
