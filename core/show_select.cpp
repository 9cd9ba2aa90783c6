#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"

int ShowSelect(int mode, int w) {
  (void)mode;   // the centring rules need the window geometry; the engine keeps the selection in view
  if (!IsWindowIndex(w) || TEH[w] == nullptr) return 1;
  Activate(TEH[w]);
  TEH[w]->ShowSelection();
  return 1;
}
