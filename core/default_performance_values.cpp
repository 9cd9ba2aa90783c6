/*
 * Keeps the default performance values and carries them to and from their dialog. One table ties
 * each field to its global, range, typical text and message, and both directions loop over it, so
 * a new value with a field needs just another row. Reading stores values one by one and stops at
 * the first refusal, which can leave a mix of new and old values.
 */
#include "core/default_performance_values.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"

int DeftVolume;
int DeftVelocity;
int DeftPanoramic;
int PanoramicController;
int VolumeController;
int SamplingRate;
int DeftPitchbendRange;

namespace {

// One field of the dialog: its global, its range, its typical value and its message.
struct Field {
  int item;
  int* value;
  long low, high;
  const char* typical;
  // Used as a printf format with the refused value as its one argument, a long, so it must hold
  // exactly one %ld.
  const char* message;
};

const Field kFields[] = {
    {3, &DeftVolume, 1, 127, "90", "Default volume should be in range 1..127 (typ. 90). Can't accept %ld"},
    {4, &DeftVelocity, 1, 127, "64", "Default velocity should be in range 1..127 (typ. 64). Can't accept %ld"},
    {7, &DeftPanoramic, 0, 127, "64", "Default panoramic should be in range 0..127 (typ. 64). Can't accept %ld"},
    {8, &PanoramicController, 0, 127, "10",
     "Panoramic control index should be in range 0..127 (typ. 10). Can't accept %ld"},
    {10, &VolumeController, 0, 127, "7", "Volume control index should be in range 0..127 (typ. 7). Can't accept %ld"},
    {12, &SamplingRate, 1, 500, "50", "Default sample rate should be in range 1..500 (typ. 50). Can't accept %ld"},
};

}  // namespace

void InitDefaultPerformanceValues() {
  DeftVolume = 90;
  DeftVelocity = 64;
  DeftPanoramic = 64;
  PanoramicController = 10;
  VolumeController = 7;
  SamplingRate = 50;
  // It has no row in kFields, so the dialog neither shows nor changes it.
  DeftPitchbendRange = 0;
}

int SetDefaultPerformanceValues() {
  for (const Field& f : kFields) {
    char line[32];
    std::snprintf(line, sizeof line, "%ld", static_cast<long>(*f.value));
    // With a dialog record given, the window index -1 is not looked at.
    SetField(DefaultPerformanceValuesPtr, -1, f.item, line);
  }
  return 1;
}

ReturnCode GetDefaultPerformanceValues() {
  if (DefaultPerformanceValuesPtr == nullptr) return OK;
  for (const Field& f : kFields) {
    long p = 0, q = 1;
    GetField(DefaultPerformanceValuesPtr, 0, -1, f.item, nullptr, &p, &q);
    // Integer division drops the fraction: 255/2 becomes 127 and passes a limit of 127. GetField
    // presets 0/1, so a field without a number counts as 0 here.
    const long value = q != 0 ? p / q : 0;
    if (value < f.low || value > f.high) {
      char text[kMessageSize];
      std::snprintf(text, sizeof text, f.message, value);
      RefuseValue(text);
      ShowFloatingDialog(FloatingDialog::DefaultPerformanceValues, true);
      SetField(DefaultPerformanceValuesPtr, -1, f.item, f.typical);
      SelectField(DefaultPerformanceValuesPtr, -1, f.item, 1);
      return 0;
    }
    *f.value = static_cast<int>(value);
  }
  return OK;
}
