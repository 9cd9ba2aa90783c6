#include "app/window_activation.h"

#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"

int Nw;

void InitWindowActivation() { Nw = -1; }

int QMActivateWindow(int mode, int w) {
  if (!IsWindowIndex(w)) return OK;
  if (w == Nw && mode != -10 && mode != -6) return OK;
  if (IsWindowIndex(Nw) && Nw != w && TEH[Nw]) Deactivate(TEH[Nw]);
  Nw = w;
  if (TEH[w] && !LockedWindow[w]) Activate(TEH[w]);
  ShowWindowInFront(w);
  return OK;
}

void ShowWindowBehind(int w) {
  if (!IsWindowIndex(w)) return;
  // The window model keeps the order; until then showing it is all there is.
}
