/*
 * Turns the state of the program into the look of its menus: which items are enabled or checked,
 * what some of them say, and which panel buttons are shown. MaintainMenus takes a snapshot of its
 * inputs and then runs its steps in a fixed order, where a later step may overrule an earlier one
 * on the same item. Set applies each such decision and records why an item is disabled, which
 * WhyNotAvailable later puts into words. MaintainMenusIfChanged compares a fresh snapshot with the
 * last one to skip needless work. The cursor and the option-key texts are handled apart from this
 * cycle.
 */
#include "app/menu_maintenance.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/menu_bar.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/find_replace.h"
#include "core/floating_dialogs.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/input_transposition.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation_stacks.h"
#include "midi/note_names.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"

namespace {

// Menu ids run on from here in the order of myMenus, so an id less 128 is its index: kSearch, 131,
// is myMenus[3].
constexpr int16_t kFirstMenu = 128;
constexpr int16_t kFile = 129, kEdit = 130, kSearch = 131, kAction = 132, kMisc = 133, kSettings = 134,
                  kDevices = 135, kWindows = 136;
// Slots 0 to 25 of a menu can be set and explained; Set ignores a higher item number, so a longer
// menu needs a larger value here.
constexpr int kMenuSlots = 26;

// Items, by menu.
constexpr int iNewProject = 1, iLoadProject = 2, iOpenFile = 4, iClearWindow = 5, iGoAway = 6, iSaveFile = 7,
              iSaveAs = 8, iRevert = 9, iReceiveMIDI = 18, iLoadTimePattern = 20, iPrint = 23;
constexpr int iUndo = 1, iCut = 3, iCopy = 4, iPaste = 5, iClear = 6, iSelectAll = 8, iText = 10, iToken = 11,
              iTypeNote = 13;
constexpr int iEnterFind = 2, iFindAgain = 3, iCheckVariables = 5, iListTerminals = 6;
constexpr int iCompile = 1, iProduce = 2, iTemplates = 4, iAnalyze = 5, iPlaySelectionOrPrototype = 6,
              iExpandSelection = 7, iShowPeriods = 9, iPause = 13, iResume = 14, iStop = 15;
constexpr int i9pt = 1, iUseGraphicsColor = 11, iUseTextColor = 12, iAzerty = 14, iQwerty = 15, iUseBullet = 17,
              iSplitTimeObjects = 19, iSplitVariables = 20;
constexpr int iRandomSequence = 4, iTuning = 11, iFrenchConvention = 13, iEnglishConvention = 14,
              iIndianConvention = 15, iKeyConvention = 16, iPianoRoll = 18;
constexpr int iMIDI = 1, iMIDIfile = 2, iCsound = 3;
constexpr int iGrammar = 1, iAlphabet = 2, iMiscSettings = 4, iGlossary = 9;

// In step with the eight items from i9pt on: item 1 stands for 9 points, item 8 for 18. The loops
// of TextSizes count to 8 themselves and have to change with this table.
constexpr int kFontSizes[] = {9, 10, 11, 12, 13, 14, 16, 18};

// Buttons of the dialogs that mirror commands.
constexpr int kPanelSelectionItems[] = {8, 9, 17, 11, 21};   // play, expand, periods, analyze, capture
constexpr int kPanelRepeat = 5, kPanelDeriveFurther = 2, kPanelTemplates = 10, kPanelTranspose = 18,
              kPanelMute = 23;
constexpr int kKeyboardTokens = 108;
constexpr int kTimeBaseSave = 177;

constexpr int16_t kHelpCursor = 128, kKeyboardCursor = 129;

// Why an item was left disabled; the window, when the reason names one.
enum class Why {
  None,
  NothingToUndo,
  Busy,
  NoTask,
  Paused,
  DialogInFront,
  NoTextInFront,
  NothingToFindAgain,
  Unchanged,
  NoFileToRevert,
  RuleClick,
  NoSelection,
  NoTextToPaste,
  NotPrintable,
  NoPrototype,
  Compiling,
  Compiled,
  NoSizes,
  GrammarNotCompiled,   // or no grammar at all: told when asked, from the Grammar window
  NotTrueGrammar,
};

// The default value means that the item is available; w stays -1 when the reason concerns no
// window.
struct Reason {
  Why why = Why::None;
  int w = -1;
};

// Indexed by menu id less kFirstMenu, then by item. An item that Set has not disabled keeps the
// default reason, for which WhyNotAvailable answers with an empty text.
Reason reasons[kMenuCount][kMenuSlots];

// Gives null for an id outside the bar and for a menu not yet made, so Set and Mark do nothing in
// both cases.
plat::MenuHandle MenuOf(int16_t id) {
  const int i = id - kFirstMenu;
  return i >= 0 && i < kMenuCount ? myMenus[i] : nullptr;
}

// The reason is replaced on each call, so the last call for an item decides both its state and its
// explanation. Callers may pass a reason along with a true condition: it is dropped when the item
// is enabled.
void Set(int16_t menu, int item, bool enabled, Why why = Why::None, int w = -1) {
  plat::MenuHandle m = MenuOf(menu);
  if (m == nullptr || item < 0 || item >= kMenuSlots) return;
  if (enabled) plat::EnableMenuItem(m, item);
  else plat::DisableMenuItem(m, item);
  reasons[menu - kFirstMenu][item] = enabled ? Reason{} : Reason{why, w};
}

void Mark(int16_t menu, int item, bool checked) {
  if (plat::MenuHandle m = MenuOf(menu)) plat::CheckMenuItem(m, item, checked);
}

bool Visible(int w) { return IsWindowIndex(w) && Window[w] != nullptr && Window[w]->visible; }
bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }
bool IsPrototypeWindow(int w) { return (w >= wPrototypes && w <= wPrototypes7) || w == wPrototypes8; }

// A window that holds no text counts as having an empty selection, so callers may pass an index
// that is out of range.
bool SelectionEmpty(int w) { return !IsTextWindow(w) || TextIsSelectionEmpty(TEH[w]); }

// PauseOn is not part of the test: a paused task counts as busy through its own counters, which
// keeps Resume and Stop enabled.
bool Busy() {
  return ComputeOn || PolyOn || CompileOn || SoundOn || SelectOn || SetTimeOn || GraphicOn || PrintOn || ScriptExecOn;
}

// The project and task commands follow the run state.
void RunState(bool busy) {
  // One reason serves both groups because they are opposite: when busy, only the project and task
  // items are disabled, and when idle, only Pause, Resume and Stop.
  const Why why = busy ? Why::Busy : Why::NoTask;
  for (const int item : {iNewProject, iLoadProject, iReceiveMIDI, iLoadTimePattern}) Set(kFile, item, !busy, why);
  Set(kAction, iProduce, !busy, why);
  Set(kAction, iAnalyze, !busy, why);
  for (const int item : {iPause, iResume, iStop}) Set(kAction, item, busy, why);
  // Comes after the loop so that it overrules the Pause item just enabled there.
  if (PauseOn) Set(kAction, iPause, false, Why::Paused);
}

// The front window's document is changed (and, to revert it, has a file of its own).
bool Changed(int d, bool toRevert) {
  // Tested before the index, since this dialog is recognised by its pointer and d may then be the
  // last edited window. Its changes belong to the wCsoundInstruments document.
  if (CsoundInstrMorePtr != nullptr && plat::FrontWindow() == CsoundInstrMorePtr)
    return Dirty[wCsoundInstruments] && (!toRevert || FileName[wCsoundInstruments][0] != '\0');
  if (!IsWindowIndex(d)) return false;
  if (toRevert && (LockedWindow[d] || FileName[d][0] == '\0')) return false;
  // The Csound score page is a part of the prototypes document.
  if (d == wPrototypes7) return Dirty[wPrototypes] != 0;
  return Dirty[d] != 0;
}

// The commands on the front window's document and selection, when it holds a text or
// fields (or is the Script dialog).
void DocumentCommands(int front, int d, bool busy, bool dialog) {
  // The arrays below are indexed by front unchecked: the caller has to pass a valid window index,
  // which the document test of MaintainMenus ensures.
  if (Finding) Set(kSearch, iFindAgain, true);
  else Set(kSearch, iFindAgain, false, Why::NothingToFindAgain);
  // A dialog keeps its document commands as the dialog rule left them: its fields are
  // no document to open into, clear or save under a new name.
  if (!dialog) {
    for (const int item : {iOpenFile, iClearWindow}) Set(kFile, item, !busy, Why::Busy);
    Set(kFile, iSaveAs, true);
  }
  Set(kFile, iGoAway, !busy, Why::Busy);
  // While the derivation waits for a rule to be clicked, Revert and Save are closed whatever the
  // document holds.
  if (ClickRuleOn) {
    Set(kFile, iRevert, false, Why::RuleClick);
    Set(kFile, iSaveFile, false, Why::RuleClick);
  } else {
    const bool revert = Changed(d, true);
    // Chooses only the explanation: a document with a file and no lock can fail to revert just for
    // want of changes, any other for want of a file to go back to.
    const bool named = IsWindowIndex(d) && FileName[d][0] != '\0' && !LockedWindow[d];
    Set(kFile, iRevert, revert, named ? Why::Unchanged : Why::NoFileToRevert, d);
    // Set for a dialog too, overruling the dialog rule: a dialog with changed contents can be
    // saved, though not opened into, cleared or saved under a new name.
    Set(kFile, iSaveFile, Changed(d, false), Why::Unchanged, d);
  }
  const bool ruleClickInTrace = front == wTrace && ClickRuleOn;
  // A text window needs a real selection, while a window of fields counts as having one, so Cut,
  // Copy, Clear and Enter find are open there.
  const bool selection = (Editable[front] && !SelectionEmpty(front)) || (!Editable[front] && HasFields[front]);
  if (ruleClickInTrace) Set(kEdit, iPaste, false, Why::RuleClick);
  else Set(kEdit, iPaste, Editable[front] || HasFields[front], Why::NoTextToPaste, front);
  const Why why = ruleClickInTrace ? Why::RuleClick : Why::NoSelection;
  for (const int item : {iCut, iCopy, iClear}) Set(kEdit, item, selection && !ruleClickInTrace, why, front);
  Set(kSearch, iEnterFind, selection && !ruleClickInTrace, why, front);
}

// Replaces the DialogInFront reason of the four file items when the dialog in front holds neither
// text nor fields. Find again and Revert are not touched, so they stay as MaintainMenus disabled
// them.
void NoDocumentCommands(int front) {
  for (const int item : {iOpenFile, iClearWindow, iSaveFile, iSaveAs}) Set(kFile, item, false, Why::NoTextInFront, front);
  for (const int item : {iCut, iCopy, iPaste, iClear}) Set(kEdit, item, false, Why::NoTextInFront, front);
}

// The commands on the last edited window's selection, and the panel's buttons for them.
void SelectionCommands(bool busy) {
  // Works on the last edited window rather than the front one, so a selection stays usable when a
  // panel has come to the front.
  const int w = LastEditWindow;
  const bool empty = SelectionEmpty(w);
  // Overrules RunState, which enables Analyze whenever nothing runs. With an idle program and an
  // empty selection the item therefore ends up disabled, for want of a selection; the last line of
  // this method opens it again when there is one.
  Set(kAction, iAnalyze, false, busy ? Why::Busy : Why::NoSelection, w);
  for (const int item : {iPlaySelectionOrPrototype, iExpandSelection, iShowPeriods})
    Set(kAction, item, !empty && !busy, busy ? Why::Busy : Why::NoSelection, w);
  for (const int item : kPanelSelectionItems) {
    if (empty || busy) HidePannel(wControlPannel, item);
    else ShowPannel(wControlPannel, item);
  }
  if (!empty && !busy) Set(kAction, iAnalyze, true);
}

// Has to run after SelectionCommands, whose decision on the play item it replaces when a prototype
// window is in front. In other windows it restores the text and leaves that decision alone.
void PlayItem(int front) {
  plat::MenuHandle action = MenuOf(kAction);
  if (action == nullptr) return;
  if (IsPrototypeWindow(front)) {
    plat::SetMenuItemText(action, iPlaySelectionOrPrototype, "Play sound-object");
    // Takes the same range as the terminals that mListTerminals prints, entries 2 to Jvok - 1;
    // with Jvok at 5, an iProto of 4 can be played and one of 5 can't.
    Set(kAction, iPlaySelectionOrPrototype, iProto >= 2 && iProto < Jvok, Why::NoPrototype);
  } else {
    plat::SetMenuItemText(action, iPlaySelectionOrPrototype, "Play selection");
  }
}

// The glossary matters only when one is loaded: with the grammar compiled, LoadedGl set and
// CompiledGl clear, Compile stays enabled; with LoadedGl clear as well, it is disabled as already
// done.
void CompileItem() {
  if (CompileOn) Set(kAction, iCompile, false, Why::Compiling);
  else if (ClickRuleOn) Set(kAction, iCompile, false, Why::RuleClick);
  else Set(kAction, iCompile, !(CompiledGr && (CompiledGl || !LoadedGl)), Why::Compiled);
}

void Marks() {
  Mark(kMisc, iUseGraphicsColor, UseGraphicsColor);
  Mark(kMisc, iUseTextColor, UseTextColor);
  Mark(kEdit, iTypeNote, ReadKeyBoardOn);
  Mark(kMisc, iUseBullet, UseBullet);
  Mark(kSettings, iPianoRoll, ShowPianoRoll);
  Mark(kMisc, iAzerty, KeyboardType == 0);
  Mark(kMisc, iQwerty, KeyboardType == 1);
}

void DeviceMarks() {
  Mark(kDevices, iMIDI, OutMIDI);
  Mark(kDevices, iMIDIfile, WriteMIDIfile);
  Mark(kDevices, iCsound, OutCsound);
  Mark(kSettings, iEnglishConvention, NoteConvention == ENGLISH);
  Mark(kSettings, iFrenchConvention, NoteConvention == FRENCH);
  Mark(kSettings, iIndianConvention, NoteConvention == INDIAN);
  Mark(kSettings, iKeyConvention, NoteConvention == KEYS);
}

void TextSizes(int front) {
  // Closed first, then opened for the windows that have sizes or something to select. The Graphic
  // window gets the sizes without Select all, a window of fields gets Select all without the
  // sizes.
  for (int k = 0; k < 8; ++k) Set(kMisc, i9pt + k, false, Why::NoSizes, front);
  Set(kEdit, iSelectAll, false, Why::NoSizes, front);
  if (!IsWindowIndex(front)) return;
  if (Editable[front] || front == wGraphic) {
    for (int k = 0; k < 8; ++k) {
      Set(kMisc, i9pt + k, true);
      Mark(kMisc, i9pt + k, WindowTextSize[front] == kFontSizes[k]);
    }
  }
  if (Editable[front]) {
    // Item 0 stands for the menu as a whole, as in the Mac Menu Manager. The call goes around Set,
    // so no reason is recorded for it.
    if (plat::MenuHandle search = MenuOf(kSearch)) plat::EnableMenuItem(search, 0);
    Set(kEdit, iSelectAll, true);
  } else if (HasFields[front]) {
    Set(kEdit, iSelectAll, true);
  }
}

void Switches() {
  Mark(kMisc, iSplitTimeObjects, SplitTimeObjects);
  Mark(kMisc, iSplitVariables, SplitVariables);
  Mark(kEdit, iToken, Token);
  Mark(kEdit, iText, !Token);
  // The keyboard dialog shows the same switch as the Text and Token items, so it is set from the
  // same flag here.
  SwitchOnOff(nullptr, wKeyboard, kKeyboardTokens, Token ? 1 : 0);
}

void PanelButtons() {
  if (Dirty[wTimeBase]) ShowPannel(wTimeBase, kTimeBaseSave);
  else HidePannel(wTimeBase, kTimeBaseSave);
  SwitchOnOff(nullptr, wControlPannel, kPanelMute, Mute ? 1 : 0);
  SwitchOnOff(nullptr, wControlPannel, kPanelTranspose, TransposeInput ? 1 : 0);
  for (const int item : {kPanelRepeat, kPanelDeriveFurther}) {
    // Repeating or deriving further needs something on the derivation stack and no derivation
    // under way.
    if (ProduceStackDepth < 1 || ComputeOn) HidePannel(wControlPannel, item);
    else ShowPannel(wControlPannel, item);
  }
}

void Templates() {
  // Compilation comes first in the test and in the reason: truegrammar is consulted only for a
  // compiled grammar.
  const bool on = CompiledGr && Gram.truegrammar;
  const Why why = CompiledGr ? Why::NotTrueGrammar : Why::GrammarNotCompiled;
  Set(kAction, iTemplates, on, why);
  if (on) ShowPannel(wControlPannel, kPanelTemplates);
  else HidePannel(wControlPannel, kPanelTemplates);
}

// The format must hold one %s, for the window's name. An index out of range gives an empty name,
// and a text longer than kMessageSize is cut.
std::string Named(const char* format, int w) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, format, IsWindowIndex(w) ? WindowName[w] : "");
  return text;
}

// The item texts that SetOptionMenu writes.
std::string DocumentItemText(int w, const char* fallback) {
  return FileName[w][0] != '\0' ? std::string(" ") + FileName[w] : std::string(fallback);
}

// What the maintenance reads of the state, in a fixed order: a poll that finds it as
// the last maintenance did, with no menu item or mirrored button changed since by
// anyone else (MenuStateChanges), would leave every item as it is.
struct Inputs {
  static constexpr int kRoom = 96;
  std::array<intptr_t, kRoom> v{};
  int n = 0;
  // Past the room the value is dropped but n still grows, so an overflow shows as n above kRoom
  // and the snapshot can't be taken for a match.
  void Add(intptr_t x) {
    if (n < kRoom) v[static_cast<std::size_t>(n)] = x;
    ++n;
  }
  template <class T>
  void Add(T* p) {
    // Stores the address alone: the comparison notices a window or text that was replaced, not a
    // change inside it.
    Add(reinterpret_cast<intptr_t>(p));
  }
  // Many at once, with one look at the room: the maintenance reads them at every activation.
  template <class... T>
  void Values(T... xs) {
    // The group is stored whole or not at all. With n at 90, ten more values don't fit into 96:
    // nothing is written, n becomes 100, and the comparison fails from then on.
    constexpr int count = static_cast<int>(sizeof...(T));
    if (n <= kRoom - count) {
      intptr_t* at = v.data() + n;
      ((*at++ = static_cast<intptr_t>(xs)), ...);
    }
    n += count;
  }
  // Only the values read: the rest of both arrays is zero.
  bool operator==(const Inputs& o) const {
    return n == o.n && n <= kRoom && std::memcmp(v.data(), o.v.data(), static_cast<std::size_t>(n) * sizeof v[0]) == 0;
  }
};

// State that a maintenance step starts to depend on has to be added here, or a poll may miss its
// change and leave the menus as they were. The snapshot takes at most 71 of the 96 places.
Inputs ReadInputs() {
  Inputs in;
  in.Values(Beta);
  // The task counters as the items see them: running or not (a compiler inside
  // another changes nothing).
  in.Values(ComputeOn != 0, PolyOn != 0, CompileOn != 0, SoundOn != 0, SelectOn != 0, SetTimeOn != 0, GraphicOn != 0,
            PrintOn != 0, ScriptExecOn != 0, PauseOn != 0, UndoFlag != 0, LastAction != 0, Finding != 0,
            ClickRuleOn != 0);
  in.Values(UseGraphicsColor, UseTextColor, ReadKeyBoardOn, UseBullet, ShowPianoRoll, KeyboardType, OutMIDI,
            WriteMIDIfile, OutCsound, NoteConvention, SplitTimeObjects, SplitVariables, Token, Mute, TransposeInput);
  const int front = Nw;
  const int d = IsWindowIndex(front) ? FindGoodIndex(front) : LastEditWindow;
  // Stored ahead of the two conditional groups, which shift what follows them: snapshots that
  // agree on front and d have the same layout, so values at equal places can be compared.
  in.Values(front, d, LastEditWindow);
  if (IsWindowIndex(front)) {
    in.Values(IsDialog[front], Editable[front], HasFields[front], GrafWindow[front], WindowTextSize[front],
              Visible(front), SelectionEmpty(front));
    in.Add(Window[front]);
    in.Add(TEH[front]);
  }
  if (IsWindowIndex(d)) {
    in.Values(Dirty[d], FileName[d][0] != '\0', LockedWindow[d]);
  }
  // Read whatever window is in front: the Csound dialog is judged by the instruments document and
  // wPrototypes7 by wPrototypes, and neither need be d.
  in.Values(SelectionEmpty(LastEditWindow), Dirty[wCsoundInstruments], FileName[wCsoundInstruments][0] != '\0',
            Dirty[wPrototypes], Dirty[wTimeBase], CompiledGr, CompiledGl, LoadedGl,
            // Only what the items make of these: terminals made while a compiler runs
            // change no menu.
            IsPrototypeWindow(front) && iProto >= 2 && iProto < Jvok, CompiledGr && Gram.truegrammar,
            ProduceStackDepth < 1);
  in.Add(plat::FrontWindow());
  in.Add(CsoundInstrMorePtr);
  for (plat::MenuHandle m : myMenus) in.Add(m);
  // These dialogs carry the mirrored buttons. One that is made anew has another address, which
  // brings a full maintenance to set its buttons.
  for (const int w : {wControlPannel, wKeyboard, wTimeBase}) in.Add(gpDialogs[w]);
  return in;
}

struct Maintained {
  bool valid = false;
  Inputs inputs;
  uint64_t changes = 0;   // MenuStateChanges after the maintenance
};
Maintained gMaintained;

}  // namespace

namespace app {

ReturnCode MaintainMenusIfChanged() {
  if (InitOn) return OK;
  // The cheap tests come first, so that the snapshot is read only when they leave the question
  // open. Beta forces the full maintenance on each call.
  if (gMaintained.valid && gMaintained.changes == MenuStateChanges && !Beta && ReadInputs() == gMaintained.inputs)
    return OK;
  return MaintainMenus();
}

ReturnCode MaintainMenus() {
  if (InitOn) return OK;
  // The snapshot is taken before the steps change anything, and stands for the state on which they
  // decide.
  gMaintained.inputs = ReadInputs();
  const bool busy = Busy();
  const int front = Nw;
  const int d = IsWindowIndex(front) ? FindGoodIndex(front) : LastEditWindow;
  // 1 to 3: undo, marks, the run state.
  Set(kEdit, iUndo, UndoFlag || LastAction != 0, Why::NothingToUndo);
  Marks();
  RunState(busy);
  // 4: the settings dialogs and Paste; find again and revert wait for a document.
  for (int item = iRandomSequence; item <= iTuning; ++item) Set(kSettings, item, true);
  // Provisional: both branches of step 6 set Paste again.
  Set(kEdit, iPaste, true);
  // This line and the next stand when no document is in front; DocumentCommands decides both items
  // anew when there is one.
  Set(kSearch, iFindAgain, false, Why::NoTextInFront, front);
  Set(kFile, iRevert, false, Why::NoTextInFront, front);
  // 5: a dialog in front has no document to open, clear or save.
  const bool dialog = IsWindowIndex(front) && IsDialog[front] && front > wInteraction && front != wScriptDialog;
  if (dialog)
    for (const int item : {iOpenFile, iClearWindow, iSaveFile, iSaveAs}) Set(kFile, item, false, Why::DialogInFront, front);
  // 6: the commands on the document in front.
  const bool document = IsWindowIndex(front) && Visible(front) &&
                        (Editable[front] || HasFields[front] || front == wScriptDialog) && front != wMessage &&
                        front != wGraphic && front != wInfo;
  // A dialog with fields takes the first branch too, with dialog set. The Message, Graphic and
  // Info windows take the second, even where they hold text.
  if (document) DocumentCommands(front, d, busy, dialog);
  else NoDocumentCommands(front);
  // 7 to 10: printing, the selection, the play item, compiling.
  Set(kFile, iPrint, IsWindowIndex(front) && (Editable[front] || GrafWindow[front]), Why::NotPrintable, front);
  // Must follow RunState, whose setting of Analyze it overrules, and come before PlayItem, which
  // may replace its setting of the play item.
  SelectionCommands(busy);
  PlayItem(front);
  CompileItem();
  // 11 to 16: outputs and conventions, text sizes, printing switches, panels, templates.
  DeviceMarks();
  TextSizes(front);
  Switches();
  PanelButtons();
  Templates();
  // Open in every state because mListTerminals and mCheckVariables compile what they need
  // themselves.
  Set(kSearch, iListTerminals, true);
  Set(kSearch, iCheckVariables, true);
  // Read after the steps, so that whatever they added to the count is not taken for a change made
  // elsewhere.
  gMaintained.changes = MenuStateChanges;
  // A snapshot that overflowed its room proves nothing, so the next poll runs the full maintenance
  // again.
  gMaintained.valid = gMaintained.inputs.n <= Inputs::kRoom;
  return OK;
}

// The point is in the dialog's own coordinates. The disable bit is removed before the types are
// compared, so a disabled text field counts as well; no item at the point gives 0.
int PointIsInEditTextItem(plat::WindowRecord* dialog, plat::Point local) {
  const int item = plat::FindDialogItem(dialog, local);
  int16_t type = 0;
  plat::Rect r;
  if (item == 0 || !plat::GetDialogItem(dialog, item, &type, nullptr, &r)) return 0;
  return (type & ~plat::itemDisable) == plat::editText && r.Contains(local) ? 1 : 0;
}

// The first state that applies wins: help, then keyboard input, then a running script, and only
// after these the text beam or the arrow by the place of the mouse.
ReturnCode MaintainCursor() {
  if (Help) {
    plat::SetCursorById(kHelpCursor);
    return OK;
  }
  if (ReadKeyBoardOn || Jcontrol >= 0) {
    plat::SetCursorById(kKeyboardCursor);
    return OK;
  }
  if (ScriptExecOn && !ResumeStopOn) {
    plat::SetBusyCursor(plat::BusyCursor::Wheel, Jwheel);
    return OK;
  }
  plat::WindowRecord* front = plat::FrontWindow();
  bool edit = false;
  if (front != nullptr) {
    // Text views and dialog items are measured from the window's own origin, so the mouse position
    // is converted before it is compared.
    const plat::Point local = plat::GlobalToLocal(front, plat::MousePosition());
    // The window in front need not be the one Nw names: a floating dialog is known by its pointer
    // alone and is looked up in the last branch.
    const bool ours = IsWindowIndex(Nw) && front == Window[Nw];
    if (ours && Editable[Nw] && !LockedWindow[Nw] && TEH[Nw] != nullptr) {
      const plat::LongRect& view = TEH[Nw]->ViewRect();
      // The top and left edges belong to the view, the bottom and right ones don't. A locked
      // window does not get here, so it shows the arrow over its text.
      edit = local.v >= view.top && local.v < view.bottom && local.h >= view.left && local.h < view.right;
    } else if (ours && HasFields[Nw] && front->isDialog) {
      edit = PointIsInEditTextItem(front, local) != 0;
    } else {
      for (plat::WindowRecord* floating : {EnterPtr, TuningPtr, DefaultPerformanceValuesPtr, CsoundInstrMorePtr,
                                           PatternPtr, FileSavePreferencesPtr, MIDIprogramPtr})
        if (floating != nullptr && front == floating) edit = PointIsInEditTextItem(front, local) != 0;
    }
  }
  if (edit) plat::SetCursorById(plat::iBeamCursor);
  else plat::SetArrowCursor();
  return OK;
}

// Switches the item texts between their plain form and the one for option. VariantChoiceOf looks
// the option texts up letter by letter, so a text changed here has to be changed there too.
ReturnCode SetOptionMenu(int option) {
  plat::MenuHandle file = MenuOf(kFile), windows = MenuOf(kWindows);
  if (file == nullptr || windows == nullptr) return OK;
  const bool on = option != 0;
  plat::SetMenuItemText(file, iOpenFile, on ? "Open (any) file..." : "Open file...");
  // The tokenized form is offered only when there is a compiled result and some text behind it;
  // otherwise the item keeps its file name or plain title, even with option on.
  const bool tokenizedGrammar = on && CompiledGr && GetTextLength(wGrammar) > 0;
  plat::SetMenuItemText(windows, iGrammar, tokenizedGrammar ? "Tokenized grammar" : DocumentItemText(wGrammar, "Grammar"));
  const bool tokenizedAlphabet = on && CompiledAl && GetTextLength(wAlphabet) > 0;
  plat::SetMenuItemText(windows, iAlphabet,
                        tokenizedAlphabet ? "Tokenized alphabet" : DocumentItemText(wAlphabet, "Alphabet"));
  const bool tokenizedGlossary = on && CompiledGl && GlossGram.p_subgram != nullptr;
  plat::SetMenuItemText(windows, iGlossary,
                        tokenizedGlossary ? "Tokenized glossary" : DocumentItemText(wGlossary, "Glossary"));
  plat::SetMenuItemText(windows, iMiscSettings, on ? "Computation & IO Settings" : "Settings");
  plat::SetMenuItemModifiers(file, iOpenFile, on, false);
  for (const int item : {iGrammar, iAlphabet, iMiscSettings}) plat::SetMenuItemModifiers(windows, item, on, false);
  plat::DrawMenuBar();
  return OK;
}

std::string WhyNotAvailable(int32_t choice) {
  // The menu id sits in the upper 16 bits and the item in the lower: 0x00840002 is menu 132, item
  // 2, the Produce command, found at reasons[4][2]. The unsigned shift keeps a high bit from
  // spreading.
  const int menu = static_cast<int>(static_cast<uint32_t>(choice) >> 16) - kFirstMenu;
  const int item = static_cast<int>(choice & 0xFFFF);
  if (menu < 0 || menu >= kMenuCount || item < 0 || item >= kMenuSlots) return "";
  // Tells the state at the last Set for this item, not at the moment of asking.
  const Reason r = reasons[menu][item];
  switch (r.why) {
    case Why::None: return "";
    case Why::NothingToUndo: return "there is nothing to undo";
    case Why::Busy: return "a task is running";
    case Why::NoTask: return "no task is running";
    case Why::Paused: return "the task is paused already";
    case Why::DialogInFront: return Named("the front window, ‘%s’, is a dialog"_mr, r.w);
    case Why::NoTextInFront:
      return IsWindowIndex(r.w) ? Named("the front window, ‘%s’, holds no document text"_mr, r.w)
                                : "no text window is in front";
    case Why::NothingToFindAgain: return "nothing was searched for yet (Find and replace...)";
    case Why::Unchanged: return Named("the ‘%s’ document has no changes since it was saved"_mr, r.w);
    case Why::NoFileToRevert: return Named("the ‘%s’ document has no file to go back to"_mr, r.w);
    case Why::RuleClick: return "the derivation waits for a rule to be clicked in the Trace window";
    case Why::NoSelection:
      return IsWindowIndex(r.w) ? Named("nothing is selected in the ‘%s’ window"_mr, r.w) : "nothing is selected";
    case Why::NoTextToPaste: return Named("the ‘%s’ window takes no text"_mr, r.w);
    case Why::NotPrintable:
      return IsWindowIndex(r.w) ? Named("the front window, ‘%s’, is neither a text nor a graphic"_mr, r.w)
                                : "no window is in front";
    case Why::NoPrototype: return "no sound-object prototype is shown in the editor";
    case Why::Compiling: return "a compilation is running";
    case Why::Compiled: return "the grammar and the glossary are compiled already";
    case Why::NoSizes:
      return IsWindowIndex(r.w) ? Named("the front window, ‘%s’, has no text"_mr, r.w) : "no window is in front";
    case Why::GrammarNotCompiled:
      // The two cases are told apart only now, by looking at the Grammar window as it is when the
      // question comes.
      return IsEmpty(wGrammar) ? "there is no grammar" : "the grammar is not compiled yet (Compile)";
    // Takes the first case that is set and has a text longer than one character; if there is none,
    // the general answer below is given.
    case Why::NotTrueGrammar: {
      // The first reason the compilation found, as the analysis tells it.
      for (int i = 0; i < kNotQMCases; ++i)
        if (NotQMCase[i] && std::strlen(NotQMCaseText[i]) > 1)
          return std::string("the grammar can't be analysed: ") + NotQMCaseText[i];
      return "the grammar can't be analysed";
    }
  }
  return "";
}

// Finds the item behind a text that it shows only at times, and returns it packed as
// WhyNotAvailable reads it. 0 means that the text is no variant, and *option is then left as it
// was.
int32_t VariantChoiceOf(const std::string& text, bool* option) {
  struct Variant {
    const char* text;
    int16_t menu;
    int item;
    bool option;
  };
  static const Variant kVariants[] = {
      {"Open (any) file...", kFile, iOpenFile, true},
      {"Tokenized grammar", kWindows, iGrammar, true},
      {"Tokenized alphabet", kWindows, iAlphabet, true},
      {"Tokenized glossary", kWindows, iGlossary, true},
      {"Computation & IO Settings", kWindows, iMiscSettings, true},
      {"Play sound-object", kAction, iPlaySelectionOrPrototype, false},
  };
  for (const Variant& v : kVariants) {
    if (text != v.text) continue;
    if (option != nullptr) *option = v.option;
    // "Play sound-object" gives 132 above the lower 16 bits and 6 in them, 0x00840006, with
    // *option false: its text follows the front window, not the option key.
    return static_cast<int32_t>(static_cast<uint32_t>(v.menu) << 16 | static_cast<uint32_t>(v.item));
  }
  return 0;
}

}  // namespace app
