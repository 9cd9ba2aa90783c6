/*
 * Moves the time resolution, quantization and set-up time between their variables and the fields
 * of the Time Accuracy window. SetTimeAccuracy shows the variables; GetTimeAccuracy reads the
 * fields in a fixed order, and after refusing a resolution or quantization it shows the corrected
 * values and returns 0. The resolution is settled before the quantization, whose minimum it is.
 */
#include "timing/time_accuracy_settings.h"

#include <cstdio>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/graphic_settings.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/metronome_procedures.h"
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
  // A Pclock below 0.9 counts as no metronome. Equal clocks of 1000 give the tempo announced, and
  // nothing is changed while LoadOn is set.
  if (QuantizeOK && Pclock < 0.9 && !LoadOn) {
    Alert1("Quantization requires a metronom value. It has been set to mm = 60");
    Pclock = Qclock = 1000.;
    SetTempo();
    QMActivateWindow(-10, wMetronom);
  }
  return 1;
}

namespace {

// The whole part of field item's number.
long FieldNumber(int item) {
  long p = 0, q = 1;
  GetField(nullptr, 0, wTimeAccuracy, item, nullptr, &p, &q);
  // Integer division drops the fraction, so 5/2 reads as 2; a zero denominator reads as 0.
  return q != 0 ? p / q : 0;
}

}  // namespace

ReturnCode GetTimeAccuracy() {
  long setUp = FieldNumber(kSetUpTimeField);
  // Brought into range instead of refused: 2500 becomes 2000, -5 becomes 0, and the reading goes
  // on.
  if (setUp < 0 || setUp > 2000) {
    Alert1("Range of set-up time: 0 - 2000ms");
    setUp = setUp > 2000 ? 2000 : 0;
  }
  if (setUp != SetUpTime) {
    SetUpTime = static_cast<int32_t>(setUp);
    Dirty[wSettings] = Dirty[wTimeAccuracy] = 1;
  }
  const long resolution = FieldNumber(kTimeResolutionField);
  // The set-up time stored above stays in force when the resolution is refused.
  if (resolution <= 0) {
    RefuseValue("Minimum time resolution: 1ms");
    Time_res = 1;
    SetTimeAccuracy();
    return 0;
  }
  if (resolution != Time_res) {
    Time_res = static_cast<int32_t>(resolution);
    Dirty[wSettings] = Dirty[wTimeAccuracy] = 1;
    Interrupted = 1;
  }
  const long quantization = FieldNumber(kQuantizationField);
  // Raising the resolution alone can lead here: with 20 ms, a quantization left at 10 is refused
  // and becomes 20.
  if (quantization < Time_res) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Minimum quantization: %ldms", static_cast<long>(Time_res));
    RefuseValue(text);
    Quantization = Time_res;
    SetTimeAccuracy();
    return 0;
  }
  if (quantization != Quantization) {
    Quantization = static_cast<int32_t>(quantization);
    Dirty[wSettings] = Dirty[wTimeAccuracy] = 1;
    AskedTempMemory = 0;
    FixedMaxQuantization = 0;
  }
  SetGraphicSettings();
  return OK;
}
