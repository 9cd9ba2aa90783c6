#include "timing/time_accuracy_settings.h"

#include <cstdio>

#include "core/metronome_settings.h"
#include "grammar/metronome_procedures.h"
#include "core/run_state.h"
#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "timing/item_timing.h"

namespace {

constexpr int kQuantizationField = 1;
constexpr int kQuantizeOff = 2;
constexpr int kQuantizeOn = 3;
constexpr int kTimeResolutionField = 7;
constexpr int kSetUpTimeField = 10;

void ShowNumber(int item, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  SetField(nullptr, wTimeAccuracy, item, text);
}

}  // namespace

int SetTimeAccuracy() {
  ShowNumber(kTimeResolutionField, Time_res);
  ShowNumber(kQuantizationField, Quantization);
  ShowNumber(kSetUpTimeField, SetUpTime);
  SwitchOnOff(nullptr, wTimeAccuracy, kQuantizeOn, QuantizeOK ? 1 : 0);
  SwitchOnOff(nullptr, wTimeAccuracy, kQuantizeOff, QuantizeOK ? 0 : 1);
  if (QuantizeOK && Pclock < 0.9 && !LoadOn) {
    Alert1("Quantization requires a metronom value. It has been set to mm = 60");
    Pclock = Qclock = 1000.;
    SetTempo();
    QMActivateWindow(-10, wMetronom);
  }
  return 1;
}
