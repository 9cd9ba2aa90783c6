#include "app/window_activation.h"

#include "core/graphic_settings.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/metronome_procedures.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "timing/time_accuracy_settings.h"

namespace {

// The dialogs entered or left show their globals afresh.
void RefreshDialogs(int w, int old) {
  const auto either = [w, old](int d) { return w == d || old == d; };
  if (either(wRandomSequence)) SetSeed();
  if (either(wMetronom)) SetTempo();
  if (either(wTimeAccuracy)) SetTimeAccuracy();
  if (either(wKeyboard)) SetKeyboard();
  if (either(wBuffer)) SetBufferSize();
  if (either(wGraphicSettings)) SetGraphicSettings();
}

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

// The activation: the dialog being left is committed (a refusal keeps it in front)
// and the settings dialogs entered or left show their globals; then the window
// model's order and the texts' activity.
int QMActivateWindow(int mode, int w) {
  if (!IsWindowIndex(w)) return OK;
  if (w == Nw && mode != -10 && mode != -6) return OK;
  if (Nw != w) {
    if (IsWindowIndex(Nw)) {
      const int r = GetDialogValues(Nw);
      if (r != OK) return r;
    }
    RefreshDialogs(w, Nw);
  }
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

int GetDialogValues(int w) {
  switch (w) {
    case wRandomSequence: return GetSeed() == 1 ? OK : 0;
    case wTimeAccuracy: return GetTimeAccuracy();
    case wBuffer: return GetBufferSize();
    case wGraphicSettings: return GetGraphicSettings();
    case wControlPannel: return GetControlParameters();
    case wKeyboard: return GetKeyboard();
    case wMetronom: return GetTempo();   // an edited tempo also takes the grammar's tempo line away
    default: return OK;   // the other dialogs' readers join with their dialogs
  }
}

void ShowWindowBehind(int w) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return;
  plat::WindowRecord* win = Window[w];
  plat::WindowRecord* front = plat::FrontWindow();
  if (front != nullptr && front != win) plat::SendBehind(win, front);
  plat::ShowWindow(win);
}

}  // namespace app
