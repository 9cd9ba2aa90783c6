#pragma once
// The geometry of a piano roll: when an item is drawn as a piano roll in the Graphic
// window, every note that would be played becomes a horizontal bar at its key's
// height (3 pixels a key, higher keys higher up) from its start date to its release
// date, over a time ruler and a scale of C and F sharp lines. This module works out
// what the drawing needs before anything is drawn: the key range of the item, its
// latest date, the margins, the size of the picture and the scale lines.
//
// Dates are ms from the item's start; a date of t ms lies GraphicScaleP * t /
// GraphicScaleQ / 10 pixels right of the origin (core/display_settings.h). Pixel
// coordinates are those of the picture, placed at the top-left corner of the Graphic
// window's port.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

inline constexpr int kPianoKeyHeight = 3;   // pixels per key

// The keys and dates an item covers.
struct PianoRollRange {
  int lowest = 60;          // the lowest key played rounded down to a multiple of 6
  int highest = 60;         // the highest one rounded down to a multiple of 6, plus 6
  int32_t latest = 0;       // the latest end date less the post-roll, ms
  int Keys() const { return highest - lowest; }
};

// Where the piano roll lies in its picture.
struct PianoRollFrame {
  PianoRollRange range;
  int32_t tmin = 0;         // the earliest instance date
  int32_t left = 0;         // x of date 0: the earliest date lies 13 pixels right of the text "mmm"
  int32_t backgroundTop = 0;   // top margin of the time ruler
  int32_t top = 0;          // top margin of the key scale and the notes
  int32_t width = 0;        // of the picture: to the latest date and 50 pixels more, at least 100
  int32_t height = 0;       // to the lowest key and 10 pixels more
};

// One line of the key scale, with its label.
struct PianoRollScaleLine {
  int key = 0;
  int32_t y = 0;
  int32_t fromX = 0, toX = 0;
  std::string label;           // "c4", "f#5"...
  plat::LongPoint labelAt;     // the label's pen position
  plat::LongRect erased;       // the box erased behind the label
  plat::RGBColor color;
};

// The pixels that t ms take on the time scale (64-bit, saturated to 32 bits).
// Reads GraphicScaleP, GraphicScaleQ.
int32_t GraphicScaled(int64_t t);

// The keys and the latest date of the item's instances 2..kmax whose object code is
// above 1 in absolute value: each simple note's key and each NoteOn key of a
// prototype's MIDI code, transposed and expanded as the performance does (key maps
// are not applied). An item without notes gives 60, 60.
// Reads p_Instance, Jvok, pp_MIDIcode, p_MIDIsize, p_PostRoll, p_PostRollMode, and the
// key expansion's ParamValue and p_NumberConstant.
PianoRollRange FindPianoRollRange(int32_t kmax, int32_t tmin);

// The frame of a piano roll of that range whose earliest instance date is tmin, in
// the Graphic window's text size.
// Reads WindowTextSize, GraphicScaleP, GraphicScaleQ.
PianoRollFrame MakePianoRollFrame(const PianoRollRange& range, int32_t tmin);

// The C lines (keys 0, 12, ... 120) then the F sharp lines (6, 18, ... 126) within
// the frame's key range, in NoteScaleColor1 and NoteScaleColor2 (black without
// graphics colours).
// Reads NoteScaleColor1, NoteScaleColor2, UseGraphicsColor.
std::vector<PianoRollScaleLine> PianoRollScale(const PianoRollFrame& frame);

// Draws the scale lines with their labels into the current port (the Graphic window's,
// its picture open), then leaves the pen 1 x 3 in black for the notes. The Graphic
// window's extents and origin become 0.
// Reads what PianoRollScale reads; sets Hmin, Hmax, Vmin, Vmax, Hzero, Vzero of the
// Graphic window.
void DrawPianoRollScale(const PianoRollFrame& frame);
