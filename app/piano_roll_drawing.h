#pragma once
// What the performance engine draws a piano roll with (timing/piano_roll.h has its
// geometry): one bar per note, in the colour of its channel, and the key scale's
// labels at the roll's left, kept as a picture of their own. The engine reaches
// them, and the roll's background, through core's hook table.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "platform/geometry.h"

struct SequencePerformance;

namespace app {

// The bar of key (0..127) on channel index 0..15 of line l, from the date its NoteOn
// was recorded at in the line's record to endDate, at yTop + (topKey - key) *
// keyHeight with the current pen. Nothing for a key, channel or line out of range,
// or once *overflow is set. OK; ABORT when the picture overflowed (*overflow set).
ReturnCode DrawPianoNote(int key, int l, int channel, int32_t endDate, Hdl<Hdl<SequencePerformance>> performances,
                  int32_t x0, int32_t yTop, int keyHeight, int lowKey, int topKey, const plat::LongRect& frame,
                  int* overflow);

// The labels of the C and F sharp keys lowKey..highKey in a picture of their own
// (NoteScalePicture), at the left of window w up to width - 2. OK.
ReturnCode DrawNoteScale(int w, int lowKey, int highKey, int keyHeight, int32_t width, int32_t yTop);

// The hooks' forms (core/app_hooks.h).
ReturnCode PianoRollBackgroundHook(const plat::LongRect* frame, int32_t maxseq, int labelHeight, int keyHeight, int32_t x0,
                            int clickStops, int* overflow, int32_t topMargin);
ReturnCode DrawPianoNoteHook(int key, int l, int channel, int32_t endDate, Hdl<Hdl<SequencePerformance>> performances,
                      int32_t x0, int32_t yTop, int keyHeight, int lowKey, int topKey, const plat::LongRect* frame,
                      int* overflow);

}  // namespace app
