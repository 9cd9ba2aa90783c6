#pragma once
// Points and rectangles of the window model (16-bit) and of the text engine (32-bit).

#include <algorithm>
#include <cstdint>

#include "platform/events.h"

namespace plat {

struct Rect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t Width() const { return static_cast<int16_t>(right - left); }
  int16_t Height() const { return static_cast<int16_t>(bottom - top); }
  bool Contains(Point p) const { return p.v >= top && p.v < bottom && p.h >= left && p.h < right; }
  bool operator==(const Rect&) const = default;
};

struct LongRect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const LongRect&) const = default;
};

struct LongPoint {
  int32_t v = 0, h = 0;
};

inline int16_t ClampShort(int32_t x) {
  return static_cast<int16_t>(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
}
inline LongRect ToLongRect(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
// Narrows a long rectangle: each coordinate cut to 16 bits.
inline Rect LongRectToRect(const LongRect& r) {
  return {static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
          static_cast<int16_t>(r.right)};
}

struct RGBColor {
  uint16_t red = 0, green = 0, blue = 0;
  bool operator==(const RGBColor&) const = default;
};

}  // namespace plat
