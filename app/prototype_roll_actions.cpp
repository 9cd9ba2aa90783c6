// Page 4 of the prototype editor: the pre-roll and the post-roll of the prototype
// iProto, typed in ms or in percent of the duration. The percent forms keep the
// length of the stream: x percent is taken of the duration the object will have once
// the new value is in place, so the pre-roll divides by (100 + x) and the post-roll
// by (100 - x); a percent that would make that zero or negative is rejected.

#include <cmath>
#include <cstdio>

#include "app/dialog_actions.h"
#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/windows.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"

namespace {

enum : int {
  kPreRollMs = 21, kPreRollMsField = 22, kPreRollPercent = 23, kPreRollPercentField = 24,
  kPostRollMs = 27, kPostRollMsField = 28, kPostRollPercent = 29, kPostRollPercentField = 30,
};

constexpr int8_t kMilliseconds = -1, kPercent = 0;

// The number of a field of the page: true with it (0 for an empty field); false when
// the field holds something else, which GetField has told.
bool FieldValue(int item, double* value) {
  char text[kFieldSize];
  long p = 0, q = 1;
  const int read = GetField(nullptr, /*strict=*/1, wPrototypes4, item, text, &p, &q);
  if (read != 1 && text[0] != '\0') return false;
  *value = read == 1 && q != 0 ? static_cast<double>(p) / static_cast<double>(q) : 0.;
  return true;
}

// A roll in ms as the prototype holds it: false when it would not fit.
bool Fits(double ms) { return std::isfinite(ms) && ms >= static_cast<double>(Veryneg) && ms <= static_cast<double>(Infpos); }

int Rejected(const char* format, double value) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, format, value);
  return RefuseValue(text);
}

}  // namespace

int PrototypeRollAction(int item) {
  if (item != kPreRollMs && item != kPreRollPercent && item != kPostRollMs && item != kPostRollPercent)
    return kDialogNotUsed;
  if (CheckiProto() != OK) return kDialogUsed;
  const int32_t j = iProto;
  if (!IsPrototypeSlot(j)) return kDialogUsed;
  const bool percent = item == kPreRollPercent || item == kPostRollPercent;
  if (percent && CheckDuration(j) != 1) return kDialogUsed;
  const double duration = (*p_Dur)[j];
  double x = 0.;
  switch (item) {
    case kPreRollMs:
      if (!FieldValue(kPreRollMsField, &x)) return kDialogUsed;
      if (!Fits(std::trunc(x))) return Rejected("A pre-roll of %.0f ms is rejected: it does not fit", x);
      (*p_PreRollMode)[j] = kMilliseconds;
      (*p_PreRoll)[j] = static_cast<int32_t>(std::trunc(x));
      break;
    case kPreRollPercent: {
      if (!FieldValue(kPreRollPercentField, &x)) return kDialogUsed;
      if (x <= -100.) {
        Rejected("A pre-roll of %.2f%% of the duration is rejected: it must be more than -100%%", x);
        x = 0.;
      }
      (*p_PreRollMode)[j] = kPercent;
      double roll = 0.;
      if (duration > 3.) {
        const double r = (*p_PreRoll)[j] * 100. / duration;
        roll = std::trunc(duration * (r + 100.) / (x + 100.) * x / 100.);
      }
      if (!Fits(roll)) return Rejected("A pre-roll of %.2f%% of the duration is rejected: it does not fit", x);
      (*p_PreRoll)[j] = static_cast<int32_t>(roll);
      break;
    }
    case kPostRollMs: {
      if (!FieldValue(kPostRollMsField, &x)) return kDialogUsed;
      double v = std::trunc(x);
      if (v >= duration) {
        char text[kMessageSize];
        std::snprintf(text, sizeof text, "A post-roll of %.0f ms is rejected: it must be shorter than the duration (%.0f ms)",
                      v, duration);
        RefuseValue(text);
        v = 0.;
      }
      if (!Fits(v)) return Rejected("A post-roll of %.0f ms is rejected: it does not fit", v);
      (*p_PostRollMode)[j] = kMilliseconds;
      (*p_PostRoll)[j] = static_cast<int32_t>(v);
      break;
    }
    default: {   // the post-roll in percent
      if (!FieldValue(kPostRollPercentField, &x)) return kDialogUsed;
      if (x >= 100.) {
        Rejected("A post-roll of %.2f%% of the duration is rejected: it must be less than 100%%", x);
        x = 0.;
      }
      (*p_PostRollMode)[j] = kPercent;
      double roll = 0.;
      if (duration > 3.) {
        const double s = (*p_PostRoll)[j] * 100. / duration;
        roll = std::trunc(duration * (100. - s) / (100. - x) * x / 100.);
      }
      if (!Fits(roll)) return Rejected("A post-roll of %.2f%% of the duration is rejected: it does not fit", x);
      (*p_PostRoll)[j] = static_cast<int32_t>(roll);
      break;
    }
  }
  int lengthening = 0;
  SetPrototypeDuration(j, &lengthening);
  SetPrototype(iProto);
  return DialogCommonEnd(kDialogUsed);
}
