/*
 * Keeps one shown flag per floating dialog, indexed by enumerator value, so kFloatingDialogs must
 * cover the whole enum.
 */
#include "app/floating_dialogs.h"

namespace {
constexpr int kFloatingDialogs = 3;
bool gShown[kFloatingDialogs];
}

void ShowFloatingDialog(FloatingDialog d, bool visible) { gShown[static_cast<int>(d)] = visible; }
bool FloatingDialogShown(FloatingDialog d) { return gShown[static_cast<int>(d)]; }
void InitFloatingDialogs() {
  for (bool& shown : gShown) shown = false;
}
