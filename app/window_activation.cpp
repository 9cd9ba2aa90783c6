#include "app/window_activation.h"

#include <cstdio>

#include "app/diagrams.h"
#include "app/help.h"
#include "app/prototype_commands.h"
#include "app/menu_maintenance.h"
#include "app/prototype_drawing.h"
#include "core/clicked_word.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/find_replace.h"
#include "core/floating_dialogs.h"
#include "core/graphic_settings.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/glossary.h"
#include "grammar/metronome_procedures.h"
#include "midi/control_capture.h"
#include "midi/interaction.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/controls.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_dialog.h"
#include "soundobjects/prototype_store.h"
#include "timing/time_accuracy_settings.h"

namespace {

constexpr int kNothingToUndo = 2;
constexpr int kCloseWindowInstruction = 158;   // the script instruction that closes a window by its name

void ShowScrollBars(int w, bool shown) {
  for (plat::Control* c : {vScroll[w], hScroll[w]}) {
    if (c == nullptr) continue;
    if (shown) plat::ShowControl(c);
    else plat::HideControl(c);
  }
}

bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

// Entering or leaving a dialog shows its globals afresh. The dialogs whose writers
// are not part of this build show what their items hold.
void RefreshDialogs(int w, int old) {
  auto either = [w, old](int d) { return w == d || old == d; };
  if (either(wRandomSequence)) SetSeed();
  if (either(wMetronom)) SetTempo();
  if (either(wTimeAccuracy)) SetTimeAccuracy();
  if (either(wKeyboard)) SetKeyboard();
  if (either(wBuffer)) SetBufferSize();
  if (either(wGraphicSettings)) SetGraphicSettings();
  if (either(wFindReplace)) SetFindReplace();
  if (either(wTimeBase)) {
    SetTimeBase();
    for (const int which : {1, 2, 3, 0}) SetTickParameters(which, MAXTICKBEATS);
  }
  if (either(wTickSettings) && iTick >= 0 && jTick >= 0) SetThisTick();
}

// A typed line being recorded into the script ends when another window is entered.
void EndTypedLine() { EndTypedScriptLine(); }

// The dialog being left is being read: a report its reading prints (a number it can't
// read, into the Trace window) activates that window, which must not read the dialog
// again, or each reading would start the next.
bool gReadingDialogLeft = false;

}  // namespace

void InitWindowActivation() { Nw = -1; }

namespace app {

// The activation: the dialog being left is committed (a refusal keeps it in front)
// and the settings dialogs entered or left show their globals; then the window
// model's order and the texts' activity.
ReturnCode QMActivateWindow(int mode, int w) {
  if (!IsWindowIndex(w) || Nw >= WMAX) return OK;
  if (w == Nw && mode != -10 && mode != -6) return OK;
  if ((LastAction == kTyping || LastAction == kNothingToUndo) && (Editable[w] || HasFields[w]) && w != Nw)
    LastAction = 0;
  const bool typing = TypeScript && ScriptRecOn;
  if (typing && w != Nw) EndTypedLine();
  if (w != Nw && !(typing && w == Nw)) {
    const int old = Nw;
    if (old >= 0 && !gReadingDialogLeft) {
      gReadingDialogLeft = true;
      const int r = GetDialogValues(old);
      gReadingDialogLeft = false;
      if (r != OK) return r;
    }
    // A failed compilation of the interaction keeps its window in front.
    if (old == wInteraction && !CompiledIn && CompileInteraction() != OK) return OK;
    // A compilation that shows its report in the Trace window must not start another.
    if (old == wGlossary && mode == -10 && !CompileOn) UpdateGlossary();
    if (w != wInfo && Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
    RefreshDialogs(w, old);
    if (w == wGraphicSettings) {
      SelectField(nullptr, wGraphicSettings, 1, 1);
    } else if (w == wPrototypes && !CompileOn && mode != -6 && (!CompiledGr || !CompiledAl)) {
      // Opening the prototype editor first compiles the grammar and the alphabet.
      return mObjectPrototypes(old);
    } else if (w == wCsoundInstruments) {
      if (iCsoundInstrument >= Jinstr) iCsoundInstrument = 0;
      SetCsoundInstrument(iCsoundInstrument, -1);
    }
  }
  if (IsWindowIndex(Nw)) {
    if (TEH[Nw] != nullptr && !IsDialog[Nw]) {
      if (w == Nw) Activate(TEH[Nw]);
      else Deactivate(TEH[Nw]);
    }
    if (w != Nw) ShowScrollBars(Nw, false);
  } else {
    ResumeStopOn = 0;
  }
  ShowWindowInFront(w);
  if (IsTextWindow(w) && !LockedWindow[w]) {
    Activate(TEH[w]);
    if (w != wHelp) LastEditWindow = w;
    if (mode == -10) CalText(TEH[w]);
  }
  ShowScrollBars(w, true);
  Nw = w;
  MaintainMenusIfChanged();
  if ((mode == -10 || mode == -6) && w == wPrototypes) DrawPrototype(iProto, wPrototypes, PictFrame);
  return OK;
}

ReturnCode GetDialogValues(int w) {
  // The readers of the dialogs that are not part of this build leave their values in
  // the globals, where the settings and the scripts put them.
  switch (w) {
    case wTimeBase:
      GetTimeBaseComment();
      return GetTimeBase() == OK && GetTickParameters() == OK ? OK : 0;
    case wTickSettings:
      return iTick < 0 || jTick < 0 || GetThisTick() == OK ? OK : 0;
    case wRandomSequence:
      return GetSeed() == 1 ? OK : 0;
    case wTimeAccuracy:
      return GetTimeAccuracy();
    case wBuffer:
      return GetBufferSize();
    case wGraphicSettings:
      return GetGraphicSettings();
    case wControlPannel:
      return GetControlParameters();
    case wKeyboard:
      return GetKeyboard();
    case wMetronom:
      return GetTempo();   // an edited tempo also takes the grammar's tempo line away
    case wFindReplace:
      return GetFindReplace() == 1 ? OK : 0;
    case wCsoundInstruments:
      return GetCsoundInstrument(iCsoundInstrument);
    default:
      return OK;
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

ReturnCode DoContent(plat::WindowRecord* win, const plat::Event& e, int* inside) {
  int dummy = 0;
  if (inside == nullptr) inside = &dummy;
  *inside = 0;
  if (win == nullptr) return OK;
  const int i = WindowIndexOf(win);
  if (Help) UpdateWindow(0, win);
  const plat::Point local = plat::GlobalToLocal(win, e.where);
  plat::Control* control = nullptr;
  const int16_t part = plat::FindControl(local, win, &control);
  if (IsTextWindow(i)) {
    if (control != nullptr) {
      // A scroll bar: the text follows the thumb or the arrows.
      plat::TrackControl(control, local);
      AdjustTextInWindow(i);
      return OK;
    }
    const plat::LongRect& view = TEH[i]->ViewRect();
    if (local.v >= view.top && local.v < view.bottom && local.h >= view.left && local.h < view.right) {
      VariableOn = 0;
      plat::Event inText = e;
      inText.where = local;
      TextClick(i, inText);
      if (Help) ShowHelpOnText(i);
      *inside = 1;
      // While notes are typed from MIDI, a click on a control's name takes its argument from MIDI.
      // Any other click keeps its caret, where the next notes go.
      if (ReadKeyBoardOn && TEH[i] != nullptr) {
        int32_t start = 0, end = 0;
        TextGetSelection(&start, &end, TEH[i]);
        char word[kClickedWordSize];
        if (GetClickedWord(i, word) == 1 && SelectControlArgument(i, word) == OK) LastEditWindow = i;
        else SetSelect(start, end, TEH[i]);
      }
    }
    return OK;
  }
  if (control != nullptr && (part == plat::kControlButtonPart || part == plat::kControlCheckBoxPart)) {
    if (Help) {
      std::string title = plat::GetControlTitle(control);
      char selector[256];
      std::snprintf(selector, sizeof selector, "%s", title.c_str());
      FilterHelpSelector(selector);
      DisplayHelp(selector);
      Help = 0;
      return OK;
    }
    if (plat::TrackControl(control, local) == 0) return OK;
    for (int j = 0; j < Jbutt; ++j) {
      if (Hbutt[j] != control) continue;
      plat::SetControlValue(control, static_cast<int16_t>(1 - plat::GetControlValue(control)));
      if (MustBeSaved(j)) UpdateDirty(1, wSettings);
      RecordButtonClick(j, plat::GetControlValue(control));
      break;
    }
    return OK;
  }
  if (control != nullptr && IsWindowIndex(i)) {
    plat::SelectWindow(win);
    plat::TrackControl(control, local);
    AdjustGraph(1, i, control);
    return QMActivateWindow(-10, i);
  }
  if (IsWindowIndex(i) ? (GrafWindow[i] || IsDialog[i]) : win->isDialog) *inside = 1;
  return OK;
}

ReturnCode GoAway(int w) {
  if (!IsWindowIndex(w)) {
    if (Beta) Alert1("Err. GoAway()");
    return OK;
  }
  if (w == wPrototypes) {
    // The prototype pages are read back with the prototype editor; until it is part of
    // this build there is nothing they could refuse.
    for (int page : {wPrototypes2, wPrototypes3, wPrototypes4, wPrototypes5, wPrototypes6, wPrototypes7, wPrototypes8})
      if (Window[page] != nullptr) plat::HideWindow(Window[page]);
  }
  int result = OK;
  if (w == wTrace || w == wHelp || GrafWindow[w]) {
    result = ClearWindow(1, w);
    if (result != OK) return result;
  } else if (SaveCheck(w) == ABORT) {
    return OK;
  }
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
  if (GrafWindow[w]) KillDiagrams(w);
  const int front = WindowIndexOf(plat::FrontWindow());
  if (IsWindowIndex(front) && front != w) QMActivateWindow(-10, front);
  else if (Nw == w) Nw = IsWindowIndex(front) ? front : -1;
  char name[64];
  std::snprintf(name, sizeof name, "\"%s\"", WindowName[w]);
  AppendScriptWith(kCloseWindowInstruction, name);
  return result;
}

plat::Rect Set_Window_Drag_Boundaries() { return plat::DesktopBounds(); }
