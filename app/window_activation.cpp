#include "app/window_activation.h"

#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/windows.h"

namespace {

void ShowScrollBars(int w, bool shown) {
  for (plat::Control* c : {vScroll[w], hScroll[w]}) {
    if (c == nullptr) continue;
    if (shown) plat::ShowControl(c);
    else plat::HideControl(c);
  }
}

}  // namespace

void InitWindowActivation() { Nw = -1; }

namespace app {

// The least activation: the window model's order and the texts' activity. The
// commit of the dialog being left and the refreshes come with the dialog layer.
int QMActivateWindow(int mode, int w) {
  if (!IsWindowIndex(w)) return OK;
  if (w == Nw && mode != -10 && mode != -6) return OK;
  if (IsWindowIndex(Nw) && Nw != w) {
    if (TEH[Nw]) Deactivate(TEH[Nw]);
    ShowScrollBars(Nw, false);
  }
  Nw = w;
  ShowWindowInFront(w);
  if (TEH[w] && !LockedWindow[w]) Activate(TEH[w]);
  ShowScrollBars(w, true);
  return OK;
}

int GetDialogValues(int /*w*/) {
  // The dialogs' Get functions join with the dialog controller; until then every
  // dialog value lives in its global and there is nothing to read back.
  return OK;
}

void ShowWindowBehind(int w) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return;
  plat::WindowRecord* win = Window[w];
  plat::WindowRecord* front = plat::FrontWindow();
  if (front != nullptr && front != win) plat::SendBehind(win, front);
  plat::ShowWindow(win);
}

}  // namespace app
