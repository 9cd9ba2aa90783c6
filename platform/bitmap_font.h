#pragma once
// The built-in bitmap font: one face for every font number, drawn from a cell of
// 5 x 9 dots (7 rows above the baseline, 2 below for descenders), enlarged by whole
// steps at the larger sizes. Every character advances by the same width, the one the
// text engine measures with (CharAdvance), so a label measured anywhere in the
// program is as wide as it is drawn. Printable ASCII has glyphs of its own; the
// accented letters of Mac Roman take the glyph of their base letter, the bullet and
// the ellipsis have theirs, and anything else is drawn as a hollow box.

#include <cstdint>

namespace plat {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 9;
inline constexpr int kGlyphAscent = 7;   // rows above the baseline

// Rows of the glyph of Mac Roman character c, top first; bit 4 is the leftmost dot.
const uint8_t* GlyphRows(unsigned char c);

// How many pixels one dot of the cell takes on each side at a text size (1 or more).
int16_t GlyphScale(int16_t size);

// Pixels a character advances at a text size (as the text engine measures).
int16_t GlyphAdvance(int16_t size);

// Pixels of the font above and below the baseline at a text size.
int16_t FontAscent(int16_t size);
int16_t FontDescent(int16_t size);

}  // namespace plat
