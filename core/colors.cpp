/*
 * Holds the shared colour tables and sets their defaults. InitColors assigns the named colours
 * first, then copies some of them into Color and, through ResetPianoRollColors, into PianoColor.
 * The entries are copies, so changing a named colour later leaves the tables as they are until
 * they are reset.
 */
#include "core/colors.h"

#include "core/return_code.h"

plat::RGBColor Color[kColors];
plat::RGBColor White, Black, Red, Green, Blue, Yellow, Magenta, Cyan, Brown;
plat::RGBColor NoteScaleColor1, NoteScaleColor2;
int NewColors;
plat::RGBColor PianoColor[kPianoColors];

ReturnCode ResetPianoRollColors() {
  PianoColor[0] = {0x8CCC, 0x6147, 0x35C2};
  // The named colours must be set before this runs; otherwise this entry and the others taken from
  // names would copy unset values.
  PianoColor[1] = Red;
  PianoColor[2] = {0xFFFF, 0xB0A3, 0x170A};
  PianoColor[3] = Yellow;
  PianoColor[4] = {0x6147, 0xD709, 0xAB84};
  PianoColor[5] = Blue;
  PianoColor[6] = Magenta;
  PianoColor[7] = {0x91EA, 0x91EA, 0x91EA};
  PianoColor[8] = {0xD709, 0xEE13, 0xEB84};
  PianoColor[9] = {0x547A, 0x547A, 0x547A};
  PianoColor[10] = {0xBFFF, 0x851E, 0x4A3D};
  PianoColor[11] = {0xFFFF, 0x75C2, 0x5C28};
  PianoColor[12] = {0xF5C1, 0xCA3C, 0x8CCC};
  PianoColor[13] = {0xFFFF, 0xFFFF, 0x9C28};
  PianoColor[14] = Green;
  PianoColor[15] = {0x5C28, 0xC7AD, 0xFFFF};
  return OK;
}

ReturnCode InitColors() {
  White = {0xFFFF, 0xFFFF, 0xFFFF};
  Black = {0, 0, 0};
  Color[10] = Black;
  Red = {0xFFFF, 0, 0};
  Green = {0, 0xFFFF, 0};
  Blue = {0, 0, 0xFFFF};
  Yellow = {0xFFFF, 0xFFFF, 0};
  Magenta = {0xFFFF, 0, 0xFFFF};
  Cyan = {0, 0xFFFF, 0xFFFF};
  Color[0] = Color[9] = {0xEE00, 0, 0};
  Brown = {0x7900, 0x4A00, 0};
  Color[1] = Brown;
  Color[2] = {0, 0, 0xBF00};
  Color[8] = {0, 0, 0x7530};
  Color[3] = {0, 0xDA00, 0};
  Color[4] = {0x1000, 0x6000, 0x7F00};
  Color[5] = {0x9C00, 0, 0x5100};
  Color[6] = {0xC700, 0xB800, 0};
  Color[7] = Yellow;
  NoteScaleColor1 = {0, 0x7530, 0x7530};
  NoteScaleColor2 = {0xC350, 0xC350, 0};
  NewColors = 0;
  return ResetPianoRollColors();
}

ReturnCode CopyColor(const plat::RGBColor& rgb, int i) {
  if (i < 0 || i >= kColors) return NO;
  // NewColors is not touched here, so a caller that records a user's change has to set it.
  Color[i] = rgb;
  return OK;
}

int32_t TextColor(const plat::RGBColor& c) {
  // Only the high byte of each 16-bit channel is kept: {0x7900, 0x4A00, 0} gives 0x794A00.
  return (static_cast<int32_t>(c.red >> 8) << 16) | (static_cast<int32_t>(c.green >> 8) << 8) |
         static_cast<int32_t>(c.blue >> 8);
}
