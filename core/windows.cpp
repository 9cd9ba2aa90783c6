#include "core/windows.h"

void ShowWindowInFront(int w) {
  if (!IsWindowIndex(w)) return;
  // The window model places it in front once windows exist.
}
