#include "core/colors.h"

#include "core/return_code.h"

plat::RGBColor Color[kColors];
plat::RGBColor White, Black, Red, Green, Blue, Yellow, Magenta, Cyan, Brown;
plat::RGBColor NoteScaleColor1, NoteScaleColor2;
int NewColors;

int InitColors() {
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
  return OK;
}

int32_t TextColor(const plat::RGBColor& c) {
  return (static_cast<int32_t>(c.red >> 8) << 16) | (static_cast<int32_t>(c.green >> 8) << 8) |
         static_cast<int32_t>(c.blue >> 8);
}
