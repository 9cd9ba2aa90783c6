#include "midi/time_base_dialog.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/windows.h"

namespace {
constexpr int kBeatsField = 1;
constexpr int kSecondsField = 2;
}  // namespace

int SetTimeBase() {
  if (Pclock > 0.) {
    double q = Qclock, p = Pclock;
    // A reduction that rounded a term away would stop the clock: the terms stay then.
    if (Simplify(2147483647., Qclock, Pclock, &q, &p) == 1 && p >= 1. && q >= 1.) {
      Qclock = q;
      Pclock = p;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", Qclock);
    SetField(nullptr, wTimeBase, kBeatsField, text);
    std::snprintf(text, sizeof text, "%.0f", Pclock);
    SetField(nullptr, wTimeBase, kSecondsField, text);
  } else {
    SetField(nullptr, wTimeBase, kBeatsField, "[no clock]");
    SetField(nullptr, wTimeBase, kSecondsField, "1");
    Qclock = 1.;
  }
  return 1;
}

int SetTickParameters(int /*i*/, int /*ncells*/) {
  // The tick cycles' cells and their grand cycle join with the time base.
  return 1;
}
