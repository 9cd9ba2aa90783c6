/*
 * Sets the drawing colour and places text, the aligned forms shifting x left by the measured width
 * before DrawAt draws.
 */
#include "app/graphic_text.h"

#include <cmath>

#include "core/colors.h"
#include "core/display_settings.h"
#include "platform/drawing.h"

void app::GraphicForeColor(const plat::RGBColor& c) { plat::RGBForeColor(UseGraphicsColor ? c : Black); }

void app::DrawAt(std::string_view text, int32_t x, int32_t y) {
  plat::MoveTo(x, y);
  plat::DrawString(text);
}

void app::DrawCentred(std::string_view text, int32_t x, int32_t y) {
  DrawAt(text, x - plat::StringWidth(text) / 2, y);
}

void app::DrawRightAligned(std::string_view text, int32_t x, int32_t y) { DrawAt(text, x - plat::StringWidth(text), y); }

int32_t app::Round32(double x) {
  // Only NaN differs from itself; both range tests below would let it through to lround.
  if (!(x == x)) return 0;
  if (x >= 2147483647.) return 2147483647;
  if (x <= -2147483648.) return -2147483647 - 1;
  return static_cast<int32_t>(std::lround(x));
}
