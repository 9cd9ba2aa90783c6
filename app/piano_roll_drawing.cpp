/*
 * Draws the bars and the key labels of a piano roll. The hook form passes its frame on to
 * DrawPianoNote, which looks up the note's start in its line's record and turns both dates into
 * pixels with Scale(). The bars go into the current port, whereas DrawNoteScale sets its own port,
 * then builds and shows a picture of its own. An overflow is handed on through the caller's flag,
 * which stops the notes after it.
 */
#include "app/piano_roll_drawing.h"

#include <cmath>
#include <cstdio>

#include "app/diagrams.h"
#include "app/graphic_text.h"
#include "app/item_graphic.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "platform/drawing.h"
#include "platform/pictures.h"
#include "platform/windows.h"
#include "timing/performance_params.h"

namespace {

constexpr int kChannels = 16;

// Pixels per millisecond, a tenth of the ratio P/Q: 5 over 1 gives 0.5, so 200 ms take 100 pixels.
// A Q of 0 or less counts as 1.
double Scale() {
  return static_cast<double>(GraphicScaleP) / static_cast<double>(GraphicScaleQ > 0 ? GraphicScaleQ : 1) / 10.;
}

// The date the sounding note of key started at on line l, in whole ms; false when
// the line has no record.
bool StartOf(Hdl<Hdl<SequencePerformance>> performances, int l, int key, double* start) {
  if (performances == nullptr || l < 0 || l >= HandleCount(performances)) return false;
  const Hdl<SequencePerformance> line = (*performances)[l];
  if (line == nullptr) return false;
  *start = std::trunc((*line)->starttime[key]);
  return true;
}

}  // namespace

ReturnCode app::DrawPianoNote(int key, int l, int channel, int32_t endDate, Hdl<Hdl<SequencePerformance>> performances,
                       int32_t x0, int32_t yTop, int keyHeight, int /*lowKey*/, int topKey,
                       const plat::LongRect& frame, int* overflow) {
  // Notes after an overflow return OK undrawn; only the one that met it returns ABORT.
  if (overflow != nullptr && *overflow) return OK;
  // Both ends of each index are checked: a key or channel outside the tables is not drawn.
  if (key < 0 || key >= kKeys || channel < 0 || channel >= kChannels) {
    if (Beta) {
      Alert1(key < 0 || key >= kKeys ? "Err. DrawPianoNote(). key < 0 || key > 127"
                                     : "Err. DrawPianoNote(). chan < 0 || chan >= MAXCHAN");
    }
    return OK;
  }
  double start = 0.;
  if (!StartOf(performances, l, key, &start)) return OK;
  // The bar's length below is the difference of two rounded ends, so it stops at the same pixel
  // where a note starting at endDate begins.
  const int32_t startX = Round32(start * Scale()), endX = Round32(endDate * Scale());
  const int32_t x = frame.left + x0 + startX;
  const int32_t y = yTop + (topKey - key) * keyHeight;
  // Clears the one-pixel column before the bar, which parts it from an earlier bar of the same key
  // that ran up to x.
  plat::EraseRect(plat::LongRect{y, x - 1, y + keyHeight, x});
  GraphicForeColor(PianoColor[channel]);
  plat::MoveTo(x, y);
  plat::Line(endX - startX, 0);
  if (GraphOverflow(p_Picture[0])) {
    if (overflow != nullptr) *overflow = 1;
    return ABORT;
  }
  return OK;
}

ReturnCode app::DrawNoteScale(int w, int lowKey, int highKey, int keyHeight, int32_t width, int32_t yTop) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return OK;
  const plat::SavedPort saved;
  plat::SetPort(plat::GetWindowPort(Window[w]));
  const plat::LongRect clip = plat::GetClip();
  // With keys 48 to 72, a keyHeight of 4 and yTop 100 the frame runs from 94 to 202: 25 rows, one
  // spare row above and 2 pixels at each end.
  const plat::LongRect frame{yTop - keyHeight - 2, 0, yTop + (highKey - lowKey + 1) * keyHeight + 2, width - 2};
  plat::ClipRect(frame);
  plat::KillPicture(NoteScalePicture);
  NoteScalePicture = plat::OpenPicture(frame);
  NoteScaleRect = frame;
  plat::PenNormal();
  GraphicForeColor(NoteScaleColor1);
  plat::EraseRect(frame);
  char label[16];
  for (int k = 0; k <= 120; k += 12) {
    if (k < lowKey || k > highKey) continue;
    // Key 60 gives c4 and key 0 gives c-1.
    std::snprintf(label, sizeof label, "c%ld", static_cast<long>(k / 12 - 1));
    DrawAt(label, 2, yTop + (highKey - k) * keyHeight + 4);
  }
  GraphicForeColor(NoteScaleColor2);
  for (int k = 6; k <= 126; k += 12) {
    if (k < lowKey || k > highKey) continue;
    std::snprintf(label, sizeof label, "f#%ld", static_cast<long>(k / 12 - 1));
    DrawAt(label, 2, yTop + (highKey - k) * keyHeight + 4);
  }
  plat::PenNormal();
  plat::RGBForeColor(Black);
  plat::ClosePicture();
  plat::DrawPicture(NoteScalePicture, NoteScaleRect);
  plat::ClipRect(clip);
  return OK;
}

ReturnCode app::PianoRollBackgroundHook(const plat::LongRect* frame, int32_t maxseq, int labelHeight, int keyHeight,
                                 int32_t x0, int clickStops, int* overflow, int32_t topMargin) {
  if (frame == nullptr) return OK;
  int32_t axisY = 0;
  // The stop is collected apart and can only raise the caller's flag, never clear one set earlier.
  int stopped = 0;
  const int r = DrawItemBackground(*frame, maxseq, labelHeight, keyHeight, x0, clickStops, nullptr, &axisY, topMargin,
                                   &stopped);
  if (overflow != nullptr && stopped) *overflow = 1;
  return r;
}

ReturnCode app::DrawPianoNoteHook(int key, int l, int channel, int32_t endDate, Hdl<Hdl<SequencePerformance>> performances,
                           int32_t x0, int32_t yTop, int keyHeight, int lowKey, int topKey,
                           const plat::LongRect* frame, int* overflow) {
  if (frame == nullptr) return OK;
  return DrawPianoNote(key, l, channel, endDate, performances, x0, yTop, keyHeight, lowKey, topKey, *frame, overflow);
}
