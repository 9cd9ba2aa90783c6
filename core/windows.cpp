/*
 * Builds the program's windows at start-up, then finds, shows and updates them by index.
 * MakeWindows loads the floating dialogs, the document windows and the dialog windows in that
 * order, and passes the indexed ones through SetUpWindow, which gives them scroll bars and, where
 * editable, a text engine. The state lives in arrays indexed by window number, so a window's
 * record must be in Window before SetUpWindow is called. A missing resource is reported and
 * loading goes on, but the result becomes 0.
 */
#include "core/windows.h"

#include <cstdio>
#include <new>

#include "core/app_hooks.h"
#include "core/button_panels.h"
#include "core/dialog_appearance.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_engine.h"

namespace {

constexpr int kTextFont = 22;            // the font of every text window
constexpr int32_t kTextBlack = 0x000000;
constexpr int32_t kTextBlue = 0x0000FF;  // the Info window's text
constexpr int kFirstWindowResource = 511;

// The result is always 0, so a caller reports the failure and clears its ok flag in one
// assignment.
int Failed(const char* format, int id) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, static_cast<long>(id));
  Alert1(line);
  EmergencyExit = 1;
  return 0;
}

// The floating dialogs, in the order they are made; theme -1: the dialog keeps its look.
struct FloatingDialogResource {
  plat::WindowRecord** dialog;
  int id;
  int theme;
};

const FloatingDialogResource kFloatingDialogs[] = {
    {&ResumeStopPtr, 551, 1},           {&ResumeUndoStopPtr, 554, 1},      {&ReplaceCommandPtr, 552, 1},
    {&MIDIkeyboardPtr, 557, 1},         {&FileSavePreferencesPtr, 558, 0}, {&PatternPtr, 555, 0},
    {&EnterPtr, 556, -1},               {&GreetingsPtr, 128, -1},          {&FAQPtr, 129, 1},
    {&SixteenPtr, 130, 1},              {&StrikeModePtr, 559, 1},          {&TuningPtr, 560, 0},
    {&DefaultPerformanceValuesPtr, 564, 0}, {&CsoundInstrMorePtr, 561, 0}, {&MIDIinoutPtr, 562, 0},
    {&MIDIprogramPtr, 563, 0}};

int MakeFloatingDialogs() {
  int ok = 1;
  for (const FloatingDialogResource& f : kFloatingDialogs) {
    *f.dialog = plat::GetNewDialog(static_cast<int16_t>(f.id));
    if (*f.dialog == nullptr) {
      ok = Failed("Can't load dialog window ID#%ld", f.id);
      continue;
    }
    if (f.theme >= 0) QMSetDialogAppearance(*f.dialog, f.theme);
  }
  // The greeting is drawn at once and stays up while the program starts.
  if (GreetingsPtr != nullptr) {
    plat::ShowWindow(GreetingsPtr);
    QMUpdateDialog(GreetingsPtr);
  }
  return ok;
}

}  // namespace

int MakeWindows() {
  // A second start-up (tests) begins from an empty screen.
  plat::DisposeAllWindows();
  int ok = MakeFloatingDialogs();

  // SetUpWindow disposes any bar whose pointer is not null, so pointers left from an earlier
  // start-up must be cleared before it runs.
  for (int w = 0; w < WMAX; ++w) {
    Window[w] = gpDialogs[w] = nullptr;
    vScroll[w] = hScroll[w] = nullptr;
    CurrentColor[w] = plat::RGBColor{};
    IsHTML[w] = 0;
    WindowFullAlertLevel[w] = 0;
  }
  IsHTML[wCsoundTables] = 1;

  for (int w = 0; w <= wInteraction; ++w) {
    // Resource IDs follow the window index: window 0 is 511, wInteraction (13) is 524, and the
    // dialogs below run from 525 to 549.
    const int id = kFirstWindowResource + w;
    Window[w] = plat::GetNewWindow(static_cast<int16_t>(id));
    // After a first failure the remaining windows are still loaded, so that each missing resource
    // is named, but none is set up any more.
    if (Window[w] == nullptr) ok = Failed("Can't load resource window ID#%ld", id);
    else if (ok && SetUpWindow(w) != OK) ok = 0;
  }
  if (ok) {
    AdjustWindow(nullptr, wMessage, 0, 0, 0, 0);
    AdjustWindow(nullptr, wInfo, 0, 0, 0, 0);
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Quelmor version %s", VersionName[Version]);
    ShowMessage(0, wMessage, line);
    FlashInfo("Composing, analysing and performing music with formal grammars");
  }

  // The panels are laid out with taller buttons where the host draws them larger.
  Jbutt = 0;
  Buttonheight = RunningOnOSX ? 18 : 14;
  for (int w = wInteraction + 1; w < WMAX; ++w) {
    const int id = kFirstWindowResource + w;
    plat::WindowRecord* d = plat::GetNewDialog(static_cast<int16_t>(id));
    if (d == nullptr) {
      ok = Failed("Can't load dialog window ID#%ld", id);
      continue;
    }
    Window[w] = gpDialogs[w] = d;
    QMSetDialogAppearance(d, WindowUsesThemeBkgd[w]);
    // Only a dialog with a nonzero refCon gets a button panel. A panel that fails clears ok, which
    // also skips the set-up on the next line.
    if (d->refCon != 0 && MakeButtonPanel(w) != OK) ok = 0;
    if (ok && SetUpWindow(w) != OK) ok = 0;
  }
  Buttonheight = 14;
  if (!ok) return 0;
  ClearWindow(1, wMIDIorchestra);
  DoSystem();
  return 1;
}

// Needs Window[w] to be filled. A second call for the same window replaces its bars and text
// engine, so the text held there is lost.
ReturnCode SetUpWindow(int w) {
  if (!IsWindowIndex(w)) {
    Alert1("Internal problem in setting up windows. Restart your Mac!");
    return ABORT;
  }
  plat::WindowRecord* win = Window[w];
  if (win == nullptr) return ABORT;
  if (Editable[w]) {
    plat::SetWindowTextStyle(win, kTextFont, static_cast<int16_t>(WindowTextSize[w]));
  }
  Charstep = 7;
  Nw = w;

  plat::Rect text = plat::PortRect(win);
  // Setting a window up again replaces its bars rather than adding a second pair.
  for (plat::Control** bar : {&vScroll[w], &hScroll[w]}) {
    if (*bar != nullptr) plat::DisposeControl(*bar);
    *bar = nullptr;
  }
  if (OKvScroll[w]) {
    vScroll[w] = plat::NewControl(win, plat::Rect{}, "", true, 0, 0, 0, plat::scrollBarProc, 0);
    // The text area gives up 15 pixels to the bar: a right edge of 500 becomes 485. The bottom
    // gives up 15 as well, except on OS X in a window without a horizontal bar.
    text.right = static_cast<int16_t>(text.right - 15);
    if (!(RunningOnOSX && !OKhScroll[w])) text.bottom = static_cast<int16_t>(text.bottom - 15);
  }
  if (OKhScroll[w]) hScroll[w] = plat::NewControl(win, plat::Rect{}, "", true, 0, 0, 0, plat::scrollBarProc, 0);
  MoveScrollBars(w);
  // The range starts inverted, minimum above maximum, so that the first ordinary coordinate
  // compared with it can replace both ends.
  Vmin[w] = Hmin[w] = INT32_MAX;
  Vmax[w] = Hmax[w] = INT32_MIN + 1;
  Vzero[w] = Hzero[w] = 0;

  delete TEH[w];
  TEH[w] = nullptr;
  if (Editable[w]) {
    text.bottom = static_cast<int16_t>(text.bottom - Freebottom[w]);
    // The nothrow form returns null instead of throwing, which the test below turns into an error
    // message and ABORT. TEH[w] owns the engine, and the delete above frees it at the next set-up.
    TEH[w] = new (std::nothrow) plat::TextEngine(plat::ToLongRect(text), plat::ToLongRect(text));
    if (TEH[w] == nullptr) {
      TellError(36, plat::memFullErr);
      return ABORT;
    }
    plat::TextEngine& te = *TEH[w];
    te.SetFeature(plat::TextFeature::Undo, true);
    te.SetFeature(plat::TextFeature::IntelligentCutPaste, false);
    te.SetFeature(plat::TextFeature::Offscreen, true);
    te.SetFeature(plat::TextFeature::InhibitRecal, false);
    te.SetFeature(plat::TextFeature::AutoScroll, false);
    te.SetAlignment(w == wInfo ? plat::TextAlignment::FlushRight : plat::TextAlignment::FlushLeft);
    CalText(TEH[w]);
    FileName[w][0] = '\0';
    if (DeftName[w][0] != '\0') plat::SetWTitle(win, DeftName[w]);
    Reformat(w, kTextFont, WindowTextSize[w], 0, w == wInfo ? kTextBlue : kTextBlack, 0, 1);
  }
  Dirty[w] = 0;
  SetViewRect(w);
  return DoSystem();
}

void ShowWindowInFront(int w) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return;
  plat::ShowWindow(Window[w]);
  plat::SelectWindow(Window[w]);
}

bool IsActiveInFront(int w) {
  if (!IsWindowIndex(w) || w != Nw || Window[w] == nullptr) return false;
  const plat::WindowRecord* win = Window[w];
  return plat::FrontWindow() == win && win->visible && win->hilited && (TEH[w] == nullptr || TEH[w]->IsActive());
}

// Null is refused first, since an unfilled slot of Window is null too and would match it.
int WindowIndexOf(const plat::WindowRecord* win) {
  if (win == nullptr) return WMAX;
  for (int w = 0; w < WMAX; ++w)
    if (Window[w] == win) return w;
  return WMAX;
}

ReturnCode UpdateWindow(int /*flag*/, plat::WindowRecord* win) {
  if (!plat::IsLiveWindow(win)) return OK;
  // The floating dialogs are not in Window, so they come back as WMAX. The test below checks for
  // that before it uses w as an index.
  const int w = WindowIndexOf(win);
  // Headless there is nothing to repaint: texts and items are shown from the model.
  if (w == WMAX || IsDialog[w]) {
    QMUpdateDialog(win);
    return OK;
  }
  if (Editable[w]) TextUpdate(w);
  return OK;
}
