#include "core/tuning.h"

#include <cstdio>

#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"

int C4key;
double A4freq;

void InitTuningGlobals() { A4freq = 440.0; }

int GetTuning() {
  // The dialog's fields are not in the window model yet: the values checked are
  // the ones the settings and scripts gave.
  char text[kMessageSize];
  if (C4key < 2 || C4key > 127) {
    std::snprintf(text, sizeof text, "Key for C4 should be in range 2..127 (typ. 60). Can't accept %ld",
                  static_cast<long>(C4key));
    Alert1(text);
    ShowFloatingDialog(FloatingDialog::Tuning, true);
    return 0;
  }
  if (A4freq < 25.0 || A4freq > 2000.0) {
    std::snprintf(text, sizeof text, "Frequency for A4 should be in range 25..2000 (typ. 440). Can't accept %.2f",
                  A4freq);
    Alert1(text);
    ShowFloatingDialog(FloatingDialog::Tuning, true);
    return 0;
  }
  return OK;
}
