#include "app/floating_dialogs.h"

namespace {
bool gShown[2];
}

void ShowFloatingDialog(FloatingDialog d, bool visible) { gShown[static_cast<int>(d)] = visible; }
bool FloatingDialogShown(FloatingDialog d) { return gShown[static_cast<int>(d)]; }
void InitFloatingDialogs() { gShown[0] = gShown[1] = false; }
