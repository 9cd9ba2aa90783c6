#include "app/event_loop.h"
#include "platform/remote_events.h"

#include "app/commands.h"
#include "app/dialog_controller.h"
#include "app/help.h"
#include "app/menu_maintenance.h"
#include "app/prototype_drawing.h"
#include "app/window_activation.h"
#include "core/caret_moves.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/derivation_display.h"
#include "midi/midi_listener.h"
#include "midi/tick_cycles.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "soundobjects/file_save_dialog.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"

namespace {

constexpr char kHelpKey = 5;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kReturn = '\r';
constexpr char kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31;
constexpr char kOptionReturn = static_cast<char>(0xC2);   // option-return: the continuation sign
constexpr int kScriptRecButton = 5;                       // the REC button of the Script dialog

// LastAction values of the edits the event loop records.
constexpr int kNothingToUndo = 2;
constexpr int kDeleteInText = 8;
constexpr int kDeleteInField = 9;

// The depth of the MainEvent turns in progress, and the depth of the main loop's own
// turn (0 outside it): every other turn waits for the user inside a command or a task.
int turnDepth = 0;
int mainLoopDepth = 0;

// A key or click cancels the capture of a control's argument from MIDI.
void CancelCapture() {
  Jcontrol = -1;
  ReadKeyBoardOn = 0;
  HideMessageWindow();
}

bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

void ShowScrollBars(int w, bool shown) {
  for (plat::Control* c : {vScroll[w], hScroll[w]}) {
    if (c == nullptr) continue;
    if (shown) plat::ShowControl(c);
    else plat::HideControl(c);
  }
}

// Selects a window: by its index when it has one, else as a floating dialog that
// no command knows, which is simply brought forward and redrawn.
void Bring(plat::WindowPtr win, int i, int mode) {
  if (IsWindowIndex(i)) {
    QMActivateWindow(mode, i);
  } else if (win != nullptr) {
    plat::SelectWindow(win);
    UpdateWindow(0, win);
  }
}

// The floating dialogs that take clicks without becoming the front window's document.
bool IsFloatingPanel(const plat::WindowRecord* win) {
  return win != nullptr && (win == ResumeStopPtr || win == ResumeUndoStopPtr || win == SixteenPtr ||
                            win == MIDIprogramPtr || win == Window[wControlPannel] || win == Window[wScriptDialog]);
}

int MenuBarClick(const plat::Event& e) {
  Option = (e.modifiers & plat::optionKey) != 0 ? 1 : 0;
  if (Option) app::SetOptionMenu(1);
  const int32_t choice = plat::MenuSelect();
  // A quit that arrived while the user tracked the menu wins over the choice.
  if (EventState == QUIT) return QUIT;
  app::SetOptionMenu(0);
  ResetTickFlag = 1;
  if (ResumeStopOn)
    ShowFloatingDialog(UndoFlag ? FloatingDialog::ResumeUndoStop : FloatingDialog::ResumeStop, true);
  return DoCommand(Nw, choice);
}

ReturnCode ContentClick(const plat::Event& e, plat::WindowPtr win, int i) {
  Jcontrol = -1;
  if (LastAction == kTyping || LastAction == kNothingToUndo) LastAction = 0;
  plat::WindowPtr front = plat::FrontWindow();
  int inside = 0;
  if (win == FAQPtr && win == front) {
    Help = 1;
    return DoContent(win, e, &inside);
  }
  if (IsFloatingPanel(win)) {
    Bring(win, i, -5);
    const int r = DoDialog(e);
    if ((r == 1 || r == -6) && IsWindowIndex(i)) QMActivateWindow(-10, i);
    return r == 5 || r == 1 || r == -6 ? OK : r;
  }
  if (win == front) {
    if (Help || i == Nw) {
      if (IsWindowIndex(i) && LockedWindow[i]) plat::SysBeep(1);
      else {
        const int r = DoContent(win, e, &inside);
        if (r != OK) return r;
      }
      UpdateWindow(0, win);
    } else {
      Help = 0;
      const int r = QMActivateWindow(-5, i);
      if (r != OK) return r;
      if (i == wGraphic) ShowDuration(0);
    }
    return OK;
  }
  Bring(win, i, -10);
  if (win == FAQPtr) Help = 1;
  return OK;
}

void DragClick(const plat::Event& e, plat::WindowPtr win, int i) {
  CancelCapture();
  const plat::WindowRecord* pause = ResumeStopPtr;
  if (win != plat::FrontWindow() && plat::FrontWindow() != pause) {
    Help = 0;
    Bring(win, i, -10);
  }
  if (win == plat::FrontWindow()) {
    if (plat::DragWindow(win, e.where, Set_Window_Drag_Boundaries()) && IsWindowIndex(i)) ChangedCoordinates[i] = 1;
    if (i == wData) ShowDuration(0);
    return;
  }
  if (IsWindowIndex(i)) {
    Help = 0;
    QMActivateWindow(-5, i);
  } else {
    plat::DragWindow(win, e.where, Set_Window_Drag_Boundaries());
  }
}

// The floating settings dialogs are read back before they close; a refusal keeps
// them open. (The tuning is read back too, so that a key or a frequency typed and
// closed is not lost until the next compilation.)
bool ReadBeforeClosing(const plat::WindowRecord* win) {
  if (win == DefaultPerformanceValuesPtr) return GetDefaultPerformanceValues() == OK;
  if (win == FileSavePreferencesPtr) return GetFileSavePreferences() == OK;
  if (win == TuningPtr) return GetTuning() == OK;
  // The further parameters are read with the instrument they belong to.
  if (win == CsoundInstrMorePtr) return GetDialogValues(wCsoundInstruments) == OK;
  return true;
}

void GoAwayClick(const plat::Event& e, plat::WindowPtr win, int i) {
  Help = 0;
  if (!ReadBeforeClosing(win)) {
    plat::TrackMouseUp(e.where);
    return;
  }
  if (!plat::TrackGoAway(win, e.where)) return;
  if (win == plat::FrontWindow() && IsWindowIndex(i)) GoAway(i);
  else plat::HideWindow(win);
  if (win == SixteenPtr && Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
}

int MouseDown(const plat::Event& e) {
  Panic = 0;
  if (!ScriptRecOn) SwitchOff(nullptr, wScriptDialog, kScriptRecButton);
  plat::WindowPtr win = nullptr;
  const int16_t part = plat::FindWindow(e.where, &win);
  const int i = WindowIndexOf(win);
  if (i == Nw && i == wGraphic) ShowDuration(0);
  // A click elsewhere commits the dialog in front; its refusal drops the click.
  if (IsWindowIndex(Nw) && IsDialog[Nw] && win != Window[Nw]) {
    const int r = GetDialogValues(Nw);
    if (r != OK) return r;
  }
  switch (part) {
    case plat::inDesk:
      Help = 0;
      plat::SysBeep(1);
      return OK;
    case plat::inMenuBar:
      return MenuBarClick(e);
    case plat::inSysWindow:
      Help = 0;
      ResetTickFlag = 1;
      if (IsWindowIndex(i)) QMActivateWindow(-10, i);
      return OK;
    case plat::inContent:
      return ContentClick(e, win, i);
    case plat::inDrag:
      DragClick(e, win, i);
      return OK;
    case plat::inGrow:
      if (win == plat::FrontWindow() && IsWindowIndex(i) && MyGrowWindow(i, e.where)) {
        QMActivateWindow(-10, i);
        ChangedCoordinates[i] = 1;
        NewEnvironment = 1;
      }
      return OK;
    case plat::inGoAway:
      GoAwayClick(e, win, i);
      return OK;
    default:
      return OK;
  }
}

ReturnCode KeyDown(const plat::Event& e) {
  Panic = 0;
  if (Jcontrol != -1 || EnterOn) {
    CancelCapture();
    return OK;
  }
  if ((ClickRuleOn && Nw == wTrace) || (IsWindowIndex(Nw) && LockedWindow[Nw])) {
    plat::SysBeep(1);
    return OK;
  }
  char c = static_cast<char>(e.message & 0xFF);
  const int shift = (e.modifiers & plat::shiftKey) ? 1 : 0;
  if (c == kHelpKey) return DoHelpKey();
  if ((c >= 0 && c <= 4) || c == 6 || c == 7 || c == kTab) {
    plat::SysBeep(1);
    return OK;
  }
  Help = 0;
  const bool front = IsWindowIndex(Nw);
  if (front && !(e.modifiers & (plat::controlKey | plat::optionKey))) ScriptKeyStroke(Nw, e);
  if (front && c == kBackspace) {
    UndoWindow = Nw;
    if (IsTextWindow(Nw)) LastAction = kDeleteInText;
    else if (HasFields[Nw]) LastAction = kDeleteInField;
  }
  if (e.modifiers & plat::controlKey) return OK;
  if (e.modifiers & plat::optionKey) {
    if (front && DoArrowKey(Nw, c, shift, 1)) return OK;
    if (c == kReturn) c = kOptionReturn;
  }
  if (front) TypeChar(c, shift);
  return OK;
}

void Activation(const plat::Event& e) {
  plat::WindowPtr win = plat::WindowById(e.message);
  const int i = WindowIndexOf(win);
  if (!IsWindowIndex(i)) return;
  if (e.modifiers & plat::activeFlag) {
    if (TEH[i] != nullptr && !LockedWindow[i]) Activate(TEH[i]);
    ShowScrollBars(i, true);
  } else if (i != Nw) {
    if (TEH[i] != nullptr) Deactivate(TEH[i]);
    ShowScrollBars(i, false);
  }
}

// A vertical arrow key in the front window: to the top or the bottom.
void ScrollToEnd(int w, bool up) {
  plat::Control* bar = vScroll[w];
  plat::SetControlValue(bar, up ? plat::GetControlMinimum(bar) : plat::GetControlMaximum(bar));
  if (IsTextWindow(w)) {
    AdjustTextInWindow(w);
    const int32_t at = up ? 0 : GetTextLength(w);
    SetSelect(at, at, TEH[w]);
  } else if (GrafWindow[w]) {
    AdjustGraph(1, w, bar);
  }
}

}  // namespace

namespace app {

int MainEvent() {
  struct Turn {
    Turn() { ++turnDepth; }
    ~Turn() { --turnDepth; }
  } turn;
  if (EmergencyExit) {
    ScriptExecOn = HangOn = GraphicOn = PrintOn = PlaySelectionOn = SelectOn = SoundOn = CompileOn = PolyOn =
        ComputeOn = SetTimeOn = 0;
    if (ResumeStopOn) {
      ResumeStopOn = 0;
      ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
      ShowFloatingDialog(FloatingDialog::ResumeStop, false);
    }
  }
  EventState = NO;
  if (!AlertOn) {
    app::MaintainCursor();
    MaintainMenus();
    if (IsTextWindow(Nw) && !LockedWindow[Nw]) Idle(TEH[Nw]);
    const int r = ListenMIDI(0, 0, 0);
    if (r != OK) return r;
    GetValues(0);
  }
  const uint32_t sleep = (ComputeOn || CompileOn) && !WaitOn ? 1 : kCaretBlinkTicks;
  // Headless, nobody is there to end a wait for the user: it ends as Resume ends it.
  // Front ends that answer for the user queue their events first; one whose user is
  // there (the browser's) is waited for.
  if (turnDepth != mainLoopDepth && !plat::HasInputSource() && !plat::EventAvail(plat::everyEvent, nullptr))
    return RESUME;
  plat::Event e;
  if (plat::WaitNextEvent(plat::everyEvent, &e, sleep)) return DoEvent(e);
  return DoSystem();
}

int MainLoopTurn() {
  const int outer = mainLoopDepth;
  mainLoopDepth = turnDepth + 1;
  const int r = MainEvent();
  mainLoopDepth = outer;
  return r;
}

ReturnCode MyButton(int mode) {
  if (LoadOn) return 0;
  // The terminal's interrupt key reaches the task as the Stop command does.
  if (plat::TakeInterrupt()) return STOP;
  // Another program's stop or quit reaches the task as the user's would.
  plat::PumpRemoteEvents();
  if (EventState == QUIT || EventState == ABORT) return EventState;
  if (mode >= 2 && !plat::Button()) return 0;
  // The menus are looked at by the event a poll takes and by a front end that shows
  // them; without either they wait for the next event, which brings them up to date.
  if (plat::HasInputSource() || plat::PendingEventCount() != 0) MaintainMenusIfChanged();
  // The poll takes what is queued; it does not give the processor away.
  plat::Event e;
  if (!plat::GetNextEvent(plat::everyEvent, &e)) return 0;
  switch (e.what) {
    case plat::mouseDown: {
      plat::WindowPtr win = nullptr;
      const int16_t part = plat::FindWindow(e.where, &win);
      const int i = WindowIndexOf(win);
      if (part == plat::inContent) {
        if (IsWindowIndex(i) && i != Nw && i != wScript) {
          QMActivateWindow(-5, i);
          return 0;
        }
        int inside = 0;
        DoContent(win, e, &inside);
        if (!inside) return 0;
        PauseOn = 1;
        return 1;
      }
      if ((part == plat::inDrag || part == plat::inGrow) && win != nullptr) plat::SelectWindow(win);
      break;
    }
    case plat::keyDown:
      if (!(e.modifiers & plat::cmdKey)) return 0;
      break;
    case plat::updateEvt:
    case plat::highLevelEvent:
      break;
    case plat::activateEvt:
      if (mode == 1) return 0;
      break;
    default:
      return 0;
  }
  ButtonOn = 1;
  const int r = DoEvent(e);
  ButtonOn = 0;
  // A quit or an abort stays pending for the task to see; other requests are taken here.
  if (EventState == QUIT || EventState == ABORT) return EventState;
  EventState = NO;
  const int s = DoSystem();
  if (r != OK) return r;
  return s == OK ? 0 : s;
}

ReturnCode DoSystem() {
  if (Panic || EmergencyExit) return OK;
  // The metronome ticks that are due, unless an item plays them itself.
  if (SoundOn) return OK;
  return PlayTick(/*typing=*/0);
}

ReturnCode GetHighLevelEvent() {
  plat::PumpRemoteEvents();
  plat::Event e;
  if (!plat::GetNextEvent(plat::MaskOf(plat::highLevelEvent), &e)) return OK;
  DoHighLevelEvent(e);
  return EventState != NO ? EventState : OK;
}

}  // namespace app

int DoEvent(const plat::Event& e) {
  // What the event does to a menu or a button is not known here: the next poll looks afresh.
  ++MenuStateChanges;
  if (e.what == plat::keyDown && (e.modifiers & plat::cmdKey) && !AlertOn) {
    if (Jcontrol != -1) {
      CancelCapture();
      return OK;
    }
    return DoKeyCommand(e);
  }
  if (!AlertOn && plat::IsDialogEvent(e)) {
    const int r = DoDialog(e);
    if (r == 5) return OK;
    if (r != 1 && r != -6) return r;
  }
  switch (e.what) {
    case plat::mouseDown: {
      const int r = MouseDown(e);
      if (r != OK) return r;
      break;
    }
    case plat::keyDown:
    case plat::autoKey: {
      const int r = KeyDown(e);
      if (r != OK) return r;
      break;
    }
    case plat::updateEvt:
      UpdateWindow(0, plat::WindowById(e.message));
      break;
    case plat::activateEvt:
      Activation(e);
      break;
    case plat::highLevelEvent:
      Panic = 0;
      DoHighLevelEvent(e);
      if (EventState != NO) return EventState;
      break;
    default:
      break;
  }
  SetResumeStop(0);
  return OK;
}

int DoKeyCommand(const plat::Event& e) {
  Option = 0;
  const char c = static_cast<char>(e.message & 0xFF);
  const int shift = (e.modifiers & plat::shiftKey) ? 1 : 0;
  const bool front = IsWindowIndex(Nw);
  switch (c) {
    case kLeftArrow:
    case kRightArrow:
      if (front && IsTextWindow(Nw)) {
        MoveLine(Nw, c == kLeftArrow ? -1 : 1, shift);
      } else if (IsTerminalPrototype(iProto) && (*p_Tpict)[iProto] != Infneg) {
        // Elsewhere the arrows move the marker of the prototype shown in the editor
        // (never onto the value that means it was not placed).
        int32_t& marker = (*p_Tpict)[iProto];
        if (c == kLeftArrow && marker > Infneg + 1) --marker;
        if (c == kRightArrow && marker < Infpos) ++marker;
        app::DrawPrototype(iProto, wPrototypes, PictFrame);
      }
      return OK;
    case kUpArrow:
    case kDownArrow:
      if (front && vScroll[Nw] != nullptr) ScrollToEnd(Nw, c == kUpArrow);
      return OK;
    case '/':
    case '?':
      return DoHelpKey();
    default:
      break;
  }
  if ((LastAction == kTyping || LastAction == kNothingToUndo) && c != 'z' && c != 'Z') LastAction = 0;
  if (e.modifiers & plat::optionKey) {
    Option = 1;
    app::SetOptionMenu(1);
  }
  const int32_t choice = plat::MenuKey(c, e.modifiers);
  app::SetOptionMenu(0);
  return DoCommand(Nw, choice);
}

ReturnCode DoHelpKey() {
  if (Help) {
    Help = 0;
    char entry[] = "Help";
    DisplayHelp(entry);
    return OK;
  }
  return mHelp(Nw);
}

int Ours(const plat::WindowRecord* win, const plat::WindowRecord* mine) {
  return mine != nullptr && win == mine ? 1 : 0;
}
