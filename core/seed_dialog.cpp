// The random seed in field 3 of the random-sequence dialog.

#include <cmath>
#include <cstdio>

#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/windows.h"

namespace {
constexpr int kSeedField = 3;
}

int SetSeed() {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(Seed));
  SetField(nullptr, wRandomSequence, kSeedField, text);
  return 1;
}

int GetSeed() {
  char text[256] = {};
  long p = 0, q = 1;
  // A field that holds no number gives no seed either.
  const int read = GetField(nullptr, 0, wRandomSequence, kSeedField, text, &p, &q);
  const double seed = (read == 1 && q >= 1) ? std::trunc(static_cast<double>(p) / static_cast<double>(q)) : -1.;
  if (seed >= 0. && seed <= kMaxSeed) {
    Seed = static_cast<int>(seed);
    return 1;
  }
  RefuseValue("Random seed must be in range [0..32767]");
  ShowWindowInFront(wRandomSequence);
  SelectField(nullptr, wRandomSequence, kSeedField, 1);
  return 0;
}
