// The background of an item graphic and of a piano roll: the time ruler and the
// column lines with their beat numbers.

#include <cstdio>
#include <string>

#include "app/diagrams.h"
#include "app/graphic_text.h"
#include "app/item_graphic.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/metronome_settings.h"
#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "platform/drawing.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"

namespace {

// Tick lengths in pixels below the axis: major at each tenth tick, middle at the fifth between two
// majors, minor elsewhere.
constexpr int kMajorTick = 6, kMiddleTick = 5, kMinorTick = 3;

// Tests picture slot 0, the one the item walk draws into and checks as well.
bool Overflowed() { return app::GraphOverflow(p_Picture[0]) != 0; }

// Text that would not fit in the buffer is cut, not written past its end.
std::string Format(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Date of column i in p_T, divided by CorrectionFactor unless that is zero, cut to a whole number,
// then shifted. For example, 1500 with a factor of 2 and a shift of 20 gives 770. A missing table
// or column counts as 0. The sum is made in 64 bits so that it can't wrap before it is limited to
// Infpos either way.
int32_t ColumnDate(int32_t i, Hdl<int32_t> columnShift) {
  double date = 0.;
  if (p_T != nullptr && i < HandleCount(p_T)) date = (*p_T)[i];
  if (CorrectionFactor != 0.) date /= CorrectionFactor;
  int64_t d = static_cast<int64_t>(date);
  if (columnShift != nullptr && i < HandleCount(columnShift)) d += (*columnShift)[i];
  return static_cast<int32_t>(d < -Infpos ? -Infpos : (d > Infpos ? Infpos : d));
}

}  // namespace

// Returns InterruptDraw's code when the drawing is interrupted. A full picture is not an error:
// *overflow becomes 1 and the result is OK, so the caller must test both before it draws boxes.
ReturnCode app::DrawItemBackground(const plat::LongRect& frame, int32_t n, int labelHeight, int boxHeight, int32_t x0,
                            int clickStops, Hdl<int32_t> columnShift, int32_t* axisY, int32_t topMargin,
                            int* overflow) {
  plat::PenNormal();
  plat::RGBForeColor(Black);
  const int32_t right = frame.right;
  // The ruler's unit: ten ticks make `unit` seconds, a tick s pixels apart.
  double m = 5. * GraphicScaleQ / (GraphicScaleP > 0 ? GraphicScaleP : 1);
  // With P and Q equal, m is 5, a tick is 10 pixels and ten ticks are 1 second. With Q ten times
  // P, m goes from 50 to 5 and unit to 10, so the same 100 pixels stand for 10 seconds. An m
  // between 1 and 10 keeps ticks 5 to 50 pixels apart.
  double unit = 1.;
  if (m >= 10.) {
    while (m > 10.) {
      m /= 10.;
      unit *= 10.;
    }
  } else {
    while (m < 1.) {
      m *= 10.;
      unit /= 10.;
    }
  }
  const double s = 50. / m;
  // Trailing columns with no date or a zero date are dropped, since their lines would fall back
  // near the origin. Column 1 stays in any case.
  if (Nature_of_time == 0)
    while (n > 1 && (p_T == nullptr || n >= HandleCount(p_T) || (*p_T)[n] == 0)) --n;
  const int32_t y = frame.top + labelHeight + 2;
  if (axisY != nullptr) *axisY = y;
  plat::MoveTo(x0, y);
  plat::LineTo(right, y);
  for (int32_t u = 0;; ++u) {
    const int32_t x = x0 + Round32(u * s);
    if (x > right) break;
    // Polled at each major tick, the first included, to keep the cost of the checks low.
    if (u % 10 == 0) {
      const int r = InterruptDraw(clickStops);
      if (r != OK) return r;
      if (Overflowed()) {
        *overflow = 1;
        return OK;
      }
    }
    const int length = u % 10 == 0 ? kMajorTick : (u % 5 == 0 ? kMiddleTick : kMinorTick);
    plat::PenSize(u % 10 == 0 ? 2 : 1, 1);
    plat::MoveTo(x, y);
    plat::Line(0, length);
  }
  plat::PenNormal();
  // The time labels, kept at least the width of "mm" apart.
  const int32_t baseline = frame.top + labelHeight + 1;
  const int32_t gap = plat::StringWidth("mm");
  DrawCentred("0", x0, baseline);
  int32_t lastEnd = x0 + (plat::StringWidth("0") + 1) / 2;
  // Labels go on major ticks, unless these are over 400 pixels apart; then each tick gets one,
  // with three decimals. At 50 pixels a tick and a unit of 1, the first reads 0.100s.
  const int c = 10. * s > 400. ? 1 : 10;
  for (int32_t i = 1;; ++i) {
    if (i % 10 == 0) {
      const int r = InterruptDraw(clickStops);
      if (r != OK) return r;
    }
    const std::string label = c == 10 ? Format("%.2fs", i * unit) : Format("%.3fs", i * unit / 10.);
    const int32_t width = plat::StringWidth(label);
    const int32_t at = x0 + Round32(static_cast<double>(i) * c * s);
    const int32_t left = at - width / 2;
    if (left + width > right) break;
    // A label left out doesn't move lastEnd, so the next one is measured against the last label
    // really drawn.
    if (left > lastEnd + gap) {
      DrawAt(label, left, baseline);
      lastEnd = left + width;
    }
  }
  if (PlayPrototypeOn) return OK;
  // The column lines, numbered at each beat.
  GraphicForeColor(Color[kStreakColor]);
  const int32_t yb = frame.top + topMargin - boxHeight;
  // The pixels from one column to the next at the metronome's pace. With Kpress 1, Ratio 4, equal
  // clocks and equal scales, 1000 ms / 4 / 10 gives 25.
  const double beatWidth = Ratio > 0. && Qclock > 0.
                               ? Kpress * Pclock * 1000. / Qclock / Ratio * GraphicScaleP /
                                     (GraphicScaleQ > 0 ? GraphicScaleQ : 1) / 10.
                               : 0.;
  // Starting full makes column 1 a beat. With Kpress 1 and Ratio 4 the next beats are columns 5
  // and 9.
  double acc = Ratio;
  int64_t beats = 0;
  bool numbered = false;
  int32_t lastNumberX = 0, lastNumberWidth = 0, lastLineX = 0;
  bool lined = false;
  for (int32_t i = 1; i <= n; ++i) {
    if (Overflowed()) {
      *overflow = 1;
      break;
    }
    if (i % 10 == 0) {
      const int r = InterruptDraw(clickStops);
      if (r != OK) {
        plat::PenNormal();
        plat::RGBForeColor(Black);
        return r;
      }
    }
    plat::PenPat(plat::kGrayPattern);
    const int32_t date = ColumnDate(i, columnShift);
    const int32_t x = x0 + Round32(static_cast<double>(date) * GraphicScaleP /
                                   (static_cast<double>(GraphicScaleQ > 0 ? GraphicScaleQ : 1) * 10.));
    bool beat = false;
    if (acc >= Ratio) {
      beat = true;
      acc -= Ratio;
      char number[24];
      std::snprintf(number, sizeof number, "%ld", static_cast<long>(StartFromOne + beats));
      const int32_t width = plat::StringWidth(number);
      if (!numbered || x > lastNumberX + lastNumberWidth + 4) {
        // A number that would reach the right edge ends the loop, so no line is drawn from there
        // on.
        if (x + width / 2 >= right) break;
        // A numbered beat gets a solid line; other lines keep the gray pattern set above.
        plat::PenPat(plat::kBlackPattern);
        DrawCentred(number, x, yb - 1);
        numbered = true;
        lastNumberX = x;
        lastNumberWidth = width;
      }
      // Counted even when its number was left out for lack of room, so later numbers stay right.
      ++beats;
    }
    // Lines between beats appear only when columns are at least 3 pixels apart, and not on top of
    // an earlier line.
    if (beat || (beatWidth >= 3. && (!lined || x > lastLineX))) {
      plat::MoveTo(x, yb);
      plat::LineTo(x, frame.bottom);
      lined = true;
      lastLineX = x;
    }
    acc += Kpress;
  }
  plat::PenNormal();
  plat::RGBForeColor(Black);
  return OK;
}
