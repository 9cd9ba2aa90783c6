#pragma once
// Rasters: rectangles of 32-bit pixels (0xAARRGGBB, always opaque here), the
// surfaces that ports draw on and that pictures are replayed into. A raster knows
// nothing of windows or files: a front end shows one, the PNG writer encodes one.
//
// The largest raster the system makes is kMaxRasterSide pixels on each side and
// kMaxRasterPixels in all; a picture that would need more is refused when it is
// recorded (platform/pictures.h), so nothing is ever drawn past a raster.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace plat {

using Pixel = uint32_t;

inline constexpr int32_t kMaxRasterSide = 32767;
inline constexpr int64_t kMaxRasterPixels = int64_t{1} << 26;
inline constexpr Pixel kWhitePixel = 0xFFFFFFFFu;
inline constexpr Pixel kBlackPixel = 0xFF000000u;

// A size that a raster may have: both sides 0 or more, within the limits above.
bool RasterSizeAllowed(int64_t width, int64_t height);

// The pixel of a colour (16-bit components taken to their high bytes), and back.
inline constexpr Pixel PixelOf(const RGBColor& c) {
  return 0xFF000000u | (static_cast<Pixel>(c.red >> 8) << 16) | (static_cast<Pixel>(c.green >> 8) << 8) |
         static_cast<Pixel>(c.blue >> 8);
}
inline constexpr RGBColor ColorOfPixel(Pixel p) {
  return RGBColor{static_cast<uint16_t>(((p >> 16) & 0xFF) * 257), static_cast<uint16_t>(((p >> 8) & 0xFF) * 257),
                  static_cast<uint16_t>((p & 0xFF) * 257)};
}

class Raster {
 public:
  Raster() = default;
  // width x height pixels of one value; an empty raster (0 x 0) when the size is not
  // allowed or memory is short.
  Raster(int32_t width, int32_t height, Pixel fill = kWhitePixel);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  LongRect Bounds() const { return LongRect{0, 0, height_, width_}; }

  // The pixel at (x, y); 0 outside the raster.
  Pixel At(int32_t x, int32_t y) const;
  // Sets one pixel; nothing outside the raster.
  void Set(int32_t x, int32_t y, Pixel p);
  // Fills the part of r that lies on the raster.
  void Fill(const LongRect& r, Pixel p);
  // Row y, width pixels; callers index it only within 0..Height()-1.
  Pixel* Row(int32_t y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  const Pixel* Row(int32_t y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const std::vector<Pixel>& Pixels() const { return pixels_; }

 private:
  int32_t width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

// Rectangles in 32-bit coordinates (inline: every drawn operation goes through them).
inline bool EmptyRect(const LongRect& r) { return r.right <= r.left || r.bottom <= r.top; }
// Empty (all 0) when they don't meet.
inline LongRect SectRect(const LongRect& a, const LongRect& b) {
  const LongRect s{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                   std::min(a.right, b.right)};
  return EmptyRect(s) ? LongRect{} : s;
}
// An empty one counts for nothing.
inline LongRect UnionRect(const LongRect& a, const LongRect& b) {
  if (EmptyRect(a)) return b;
  if (EmptyRect(b)) return a;
  return LongRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                  std::max(a.right, b.right)};
}
LongRect OffsetRect(const LongRect& r, int32_t dh, int32_t dv);   // saturated at the 32-bit range
LongRect InsetRect(const LongRect& r, int32_t dh, int32_t dv);    // the same

}  // namespace plat
