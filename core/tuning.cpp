/*
 * Keeps C4key and A4freq in step with the two fields of the tuning dialog. SetTuning writes the
 * values out and remembers the text shown; GetTuning reads back only a field whose text has
 * changed since. This keeps the full precision of an untouched frequency: 440.00004 shows as
 * 440.0000, and reading that back would round it.
 */
#include "core/tuning.h"

#include <cstdio>
#include <string>

#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "platform/dialogs.h"

int C4key;
double A4freq;

namespace {

constexpr int kKeyField = 2;
constexpr int kFrequencyField = 3;

// What a field showed when its value was last taken or written by SetTuning; until
// then, what it showed when it was first looked at.
struct Shown {
  bool known = false;
  std::string text;
};
Shown gShownKey, gShownFrequency;

void Remember(Shown* shown, const char* text) {
  shown->known = true;
  shown->text = text;
}

// With no dialog nothing counts as edited, so GetTuning checks the present values instead.
bool Edited(int item, Shown* shown) {
  if (TuningPtr == nullptr) return false;
  const std::string now = plat::GetDialogItemText(TuningPtr, item);
  if (!shown->known) Remember(shown, now.c_str());
  return now != shown->text;
}

// The remembered text stays as it was, so a "[?]" left in the field differs from it and is read as
// an edit next time.
ReturnCode Refuse(int item, const char* text) {
  RefuseValue(text);
  ShowFloatingDialog(FloatingDialog::Tuning, true);
  if (TuningPtr != nullptr) {
    SetField(TuningPtr, -1, item, "[?]");
    SelectField(TuningPtr, -1, item, 1);
  }
  return 0;
}

}  // namespace

void InitTuningGlobals() {
  A4freq = 440.0;
  gShownKey = gShownFrequency = Shown{};
}

int SetTuning() {
  char line[64];
  std::snprintf(line, sizeof line, "%ld", static_cast<long>(C4key));
  Remember(&gShownKey, line);
  SetField(TuningPtr, -1, kKeyField, line);
  std::snprintf(line, sizeof line, "%.4f", A4freq);
  Remember(&gShownFrequency, line);
  SetField(TuningPtr, -1, kFrequencyField, line);
  return 1;
}

ReturnCode GetTuning() {
  char text[kMessageSize];
  long key = C4key;
  char typed[kFieldSize] = "";
  const bool keyTyped = Edited(kKeyField, &gShownKey);
  if (keyTyped) {
    long p = 0, q = 1;
    GetField(TuningPtr, 0, -1, kKeyField, typed, &p, &q);
    // Whole-number division: p = 121, q = 2 gives 60. A zero q gives 0, which the range check
    // refuses.
    key = q != 0 ? p / q : 0;
  }
  if (key < 2 || key > 127) {
    std::snprintf(text, sizeof text, "Key for C4 should be in range 2..127 (typ. 60). Can't accept %ld", key);
    return Refuse(kKeyField, text);
  }
  if (keyTyped) Remember(&gShownKey, typed);
  // The compiled flags are cleared only when the key really changes.
  if (key != C4key) {
    C4key = static_cast<int>(key);
    CompiledGr = CompiledGl = 0;
  }
  double frequency = A4freq;
  const bool frequencyTyped = Edited(kFrequencyField, &gShownFrequency);
  if (frequencyTyped) {
    long p = 0, q = 1;
    GetField(TuningPtr, 0, -1, kFrequencyField, typed, &p, &q);
    // Here the fraction is kept: 881 / 2 gives 440.5.
    frequency = q != 0 ? static_cast<double>(p) / static_cast<double>(q) : 0.;
  }
  if (frequency < 25.0 || frequency > 2000.0) {
    std::snprintf(text, sizeof text, "Frequency for A4 should be in range 25..2000 (typ. 440). Can't accept %.2f",
                  frequency);
    return Refuse(kFrequencyField, text);
  }
  if (frequencyTyped) Remember(&gShownFrequency, typed);
  A4freq = frequency;
  return OK;
}
