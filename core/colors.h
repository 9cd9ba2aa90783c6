#pragma once
// The colours of compiled text and graphics: the eleven entries of Color, which the
// printing of rules, alphabets and items and the item graphics use, and the named
// colours. Text colours reach the text layer as 0xRRGGBB values (TextColor).

#include <cstdint>

#include "core/return_code.h"
#include "platform/geometry.h"

inline constexpr int kColors = 11;

// By use: 0 variables, 1 terminal symbols, 2 homomorphisms, 3 time patterns, 4 flags,
// 5 controls and K parameters, 6 synchronisation tags, 7 sound-objects (graphic),
// 8 streaks (graphic), 9 time pivots (graphic), 10 simple notes.
extern plat::RGBColor Color[kColors];
extern plat::RGBColor White, Black, Red, Green, Blue, Yellow, Magenta, Cyan, Brown;
// The piano roll's key scale: the C lines and labels, and the F sharp ones.
extern plat::RGBColor NoteScaleColor1, NoteScaleColor2;
extern int NewColors;   // the user changed a colour: the settings document stores them
inline constexpr int kPianoColors = 16;
extern plat::RGBColor PianoColor[kPianoColors];   // the piano roll's bar colour of channel index + 1

enum ColorEntry : int {
  kVariableColor = 0,
  kTerminalColor = 1,
  kHomomorphismColor = 2,
  kPatternColor = 3,
  kFlagColor = 4,
  kControlColor = 5,
  kTagColor = 6,
  kObjectColor = 7,
  kStreakColor = 8,
  kPivotColor = 9,
  kNoteColor = 10,
};

ReturnCode InitColors();   // the named colours, Color and PianoColor to their defaults, NewColors 0; OK
ReturnCode ResetPianoRollColors();   // PianoColor to its defaults; OK
// Color[i] = rgb for an entry 0..10 (OK); NO for any other index, nothing changed.
ReturnCode CopyColor(const plat::RGBColor& rgb, int i);

// The 0xRRGGBB value of a colour, as Reformat takes it.
int32_t TextColor(const plat::RGBColor& c);
