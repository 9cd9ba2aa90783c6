#pragma once
// The Graphic settings dialog (19): the time scale of item graphics, shown as the
// number 5 x GraphicScaleQ / GraphicScaleP in field 1 (5 at the default scale), and
// whether beat numbers start from 0 (radio 4) or 1 (radio 5). The values live in
// core/display_settings.h.

#include "core/return_code.h"

// Shows the scale and StartFromOne. 1.
int SetGraphicSettings();

// Takes the scale from field 1: a number s becomes GraphicScaleP / GraphicScaleQ =
// 5 / s, reduced. A text that is no number, 0 or a scale that can't be reduced is
// refused with "Scale out of range": 0, nothing changed. A changed scale marks the
// settings and the dialog changed. OK.
ReturnCode GetGraphicSettings();
