/*
 * Converts between the scale ratio held as two integers and the single number shown in the dialog.
 * The shown number is inverse to the ratio: 2.5 is read as 5/2, turned into 10/5 and stored as P =
 * 2, Q = 1, which shows as 5 x 1 / 2 = 2.5 again.
 */
#include "core/graphic_settings.h"

#include <cstdint>
#include <string>

#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"

namespace {

constexpr int kScaleField = 1;
constexpr int kFromZero = 4;
constexpr int kFromOne = 5;
// The largest 32-bit signed integer, as both reduced terms are cast to int.
constexpr double kRatioLimit = 2147483647.;

}  // namespace

int SetGraphicSettings() {
  char line[kFloatLineSize];
  const double scale = GraphicScaleP != 0 ? 5. * GraphicScaleQ / GraphicScaleP : 0.;
  WriteFloatToLine(line, scale);
  SetField(nullptr, wGraphicSettings, kScaleField, line);
  SwitchOnOff(nullptr, wGraphicSettings, kFromOne, StartFromOne ? 1 : 0);
  SwitchOnOff(nullptr, wGraphicSettings, kFromZero, StartFromOne ? 0 : 1);
  return 1;
}

ReturnCode GetGraphicSettings() {
  const std::string text = FieldText(nullptr, wGraphicSettings, kScaleField);
  uint32_t p = 0, q = 1;
  double newP = 0., newQ = 0.;
  // The order matters: p and q are filled first, and a zero p is refused before it can become a
  // denominator.
  if (FloatToNiceRatio(text.c_str(), &p, &q) == 0 || p == 0 ||
      Simplify(kRatioLimit, 5. * q, static_cast<double>(p), &newP, &newQ) != 1 || newP < 1. || newQ < 1.) {
    return RefuseValue("Scale out of range");
  }
  const int scaleP = static_cast<int>(newP), scaleQ = static_cast<int>(newQ);
  // Reduced terms are compared, so retyping the same scale in another form marks nothing as
  // changed.
  if (scaleP != GraphicScaleP || scaleQ != GraphicScaleQ) {
    GraphicScaleP = scaleP;
    GraphicScaleQ = scaleQ;
    Dirty[wSettings] = Dirty[wGraphicSettings] = 1;
  }
  return OK;
}
