#include "core/windows.h"

#include "core/return_code.h"
#include "core/window_table.h"
#include "platform/text_engine.h"

void ShowWindowInFront(int w) {
  if (!IsWindowIndex(w)) return;
  // The window model places it in front once windows exist.
}

int MakeWindows() {
  const plat::LongRect dest{0, 4, 10000, 496};
  const plat::LongRect view{0, 4, 300, 496};
  for (int w = 0; w < WMAX; ++w) {
    delete TEH[w];
    TEH[w] = Editable[w] ? new plat::TextEngine(dest, view) : nullptr;
  }
  return OK;
}
