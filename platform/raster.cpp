/*
 * Keeps pixel storage and size in step and does rectangle arithmetic that can't wrap. Fill clips
 * to Bounds before it takes Row pointers, since Row itself checks nothing.
 */
#include "platform/raster.h"

#include <algorithm>
#include <limits>
#include <new>

namespace plat {

namespace {

// Callers add in 64 bits first: 2147483647 + 10 stays at 2147483647 instead of turning negative.
int32_t Saturated(int64_t x) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The sides are tested before the product, which therefore can't overflow. 8192 x 8192 is exactly
// the 67108864 pixels allowed.
bool RasterSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxRasterSide && height <= kMaxRasterSide &&
         width * height <= kMaxRasterPixels;
}

Raster::Raster(int32_t width, int32_t height, Pixel fill) {
  if (!RasterSizeAllowed(width, height) || width == 0 || height == 0) return;
  try {
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  } catch (const std::bad_alloc&) {
    return;
  }
  // Set only once the pixels exist, so a failed allocation leaves a consistent 0 x 0.
  width_ = width;
  height_ = height;
}

Pixel Raster::At(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

void Raster::Set(int32_t x, int32_t y, Pixel p) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = p;
}

void Raster::Fill(const LongRect& r, Pixel p) {
  const LongRect s = SectRect(r, Bounds());
  if (EmptyRect(s)) return;
  for (int32_t y = s.top; y < s.bottom; ++y) std::fill(Row(y) + s.left, Row(y) + s.right, p);
}

LongRect OffsetRect(const LongRect& r, int32_t dh, int32_t dv) {
  if (dh == 0 && dv == 0) return r;
  return LongRect{Saturated(int64_t{r.top} + dv), Saturated(int64_t{r.left} + dh), Saturated(int64_t{r.bottom} + dv),
                  Saturated(int64_t{r.right} + dh)};
}

// A negative amount grows the rectangle; too large a one crosses its edges, which EmptyRect
// reports as empty.
LongRect InsetRect(const LongRect& r, int32_t dh, int32_t dv) {
  return LongRect{Saturated(int64_t{r.top} + dv), Saturated(int64_t{r.left} + dh), Saturated(int64_t{r.bottom} - dv),
                  Saturated(int64_t{r.right} - dh)};
}

}  // namespace plat
