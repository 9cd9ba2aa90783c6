#pragma once
// Continuous-parameter streaks: the values that performance-control tokens give.

#include <cstdint>

// One breakpoint of a continuous-parameter table. A table is a handle of points in
// increasing x; readers scale x to the last point's, which is the table's span.
struct Coordinates {
  int32_t x;   // from the start of the object that carries the table
  double y;    // the parameter's value there
};

// The value of control token (code, value) on the channel: as written, or for the
// controls that accept one, the current value of the K parameter a value above 127
// names (value - 128). Infpos for a value out of range.
double FindValue(int32_t code, int32_t value, int channel);
