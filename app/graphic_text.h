#pragma once
// Small helpers that every drawing of items, piano rolls and prototypes shares: the
// colour a graphic takes (black when graphics colours are off), and texts placed by
// their centre or their right end, measured in the current port's size.

#include <cstdint>
#include <string_view>

#include "platform/geometry.h"

namespace app {

// The foreground colour c, or black while UseGraphicsColor is off.
void GraphicForeColor(const plat::RGBColor& c);

// Text drawn with its baseline at y: centred on x, or ending at x.
void DrawCentred(std::string_view text, int32_t x, int32_t y);
void DrawRightAligned(std::string_view text, int32_t x, int32_t y);
// Text drawn with its left end at x.
void DrawAt(std::string_view text, int32_t x, int32_t y);

// Nearest whole number of a real, halves away from zero, saturated to 32 bits.
int32_t Round32(double x);

}  // namespace app
