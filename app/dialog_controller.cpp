#include "app/dialog_controller.h"

#include <cstdio>
#include <string>

#include "app/device_commands.h"
#include "app/dialog_actions.h"
#include "app/help.h"
#include "app/window_activation.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/endpoint_lists.h"
#include "midi/endpoint_settings.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/prototype_editor.h"

namespace {

constexpr char kTab = 9, kReturn = 13, kEnter = 3;
constexpr int kFAQokItem = 1;
constexpr int kMIDIfilterItem = 12;   // of the MIDI devices dialog

// What the keys of the frame leave to the item selection.
enum class KeyOutcome {
  Answered,     // the frame's result is final
  GoesOn,       // the key goes on to the item selection
  ClickItem1,   // Return or Enter counts as a click on item 1 of the front dialog
};

bool IsPrototypePage(int w) { return (w >= wPrototypes && w <= wPrototypes7) || w == wPrototypes8; }

// The dialogs that Return and Enter commit, and those among them that they hide.
bool ReturnCommits(int w) {
  switch (w) {
    case wRandomSequence: case wTimeAccuracy: case wTimeBase: case wBuffer: case wGraphicSettings: case wKeyboard:
    case wMetronom: case wCsoundInstruments:
      return true;
    default:
      return false;
  }
}
bool ReturnHides(int w) { return w == wRandomSequence || w == wTimeAccuracy || w == wBuffer || w == wGraphicSettings; }

// The keys a dialog treats itself: Tab, Return and Enter; a character typed into a
// numbered dialog with fields marks it typed-into. *result holds the frame's answer
// when the outcome is Answered.
KeyOutcome DialogKey(const plat::Event& e, plat::WindowPtr* front, int* result) {
  *front = plat::FrontWindow();
  // A key for the find-replace dialog that a floating dialog covers goes to it.
  if (Nw == wFindReplace && Window[wFindReplace] != nullptr && *front != Window[wFindReplace]) {
    plat::SelectWindow(Window[wFindReplace]);
    *front = Window[wFindReplace];
  }
  const int w = WindowIndexOf(*front);
  const bool indexed = IsWindowIndex(w);
  *result = kNotDialogEvent;
  if (indexed && !IsDialog[w]) return KeyOutcome::Answered;
  const char c = static_cast<char>(e.message & 0xFF);
  if (c == kTab) {
    if (indexed && Editable[w]) return KeyOutcome::Answered;
    if (indexed && HasFields[w]) UpdateDirty(1, w);
    plat::DialogSelect(e, nullptr, nullptr);   // the focus moves to the next field
    *result = kDialogUsed;
    return KeyOutcome::Answered;
  }
  if (c == kReturn || c == kEnter) {
    if (indexed && Editable[w] && w != wTimeBase && w != wCsoundInstruments) return KeyOutcome::Answered;
    *result = kDialogUsed;
    if (indexed && ReturnCommits(w)) {
      plat::SysBeep(1);
      if (GetDialogValues(w) != OK) return KeyOutcome::Answered;
      if (w == wCsoundInstruments) GetRegressions(iCsoundInstrument);
      if (ReturnHides(w) && Window[w] != nullptr) plat::HideWindow(Window[w]);
      return KeyOutcome::Answered;
    }
    if (indexed && IsPrototypePage(w)) {
      if (GetDialogValues(w) == OK) SetPrototype(iProto);
      return KeyOutcome::Answered;
    }
    return KeyOutcome::ClickItem1;
  }
  if (indexed && Editable[w]) return KeyOutcome::Answered;
  if (indexed && HasFields[w]) UpdateDirty(1, w);
  return KeyOutcome::GoesOn;
}

// A key typed into a field of a floating dialog changes the document that keeps its values.
void MarkFloatingTyped(plat::DialogPtr dialog) {
  if (dialog == TuningPtr || dialog == DefaultPerformanceValuesPtr || dialog == StrikeModePtr ||
      dialog == FileSavePreferencesPtr)
    UpdateDirty(1, wSettings);
  else if (dialog == CsoundInstrMorePtr)
    UpdateDirty(1, wCsoundInstruments);
}

// Help mode: the caption or the control's title is the help selector.
int ShowHelpOfItem(plat::DialogPtr dialog, int item) {
  char selector[256];
  std::snprintf(selector, sizeof selector, "%s", plat::GetDialogItemText(dialog, item).c_str());
  FilterHelpSelector(selector);
  DisplayHelp(selector);
  return kDialogUsed;
}

// The action of the item in its dialog, the dialogs looked for in a fixed order.
int Dispatch(plat::DialogPtr dialog, int w, int item) {
  switch (w) {
    case wTimeBase: return TimeBaseAction(item);
    case wTickSettings: return TickSettingsAction(item);
    case wControlPannel: return ControlPannelAction(item);
    case wMetronom: return MetronomAction(item);
    case wBuffer: return BufferAction(item);
    case wGraphicSettings: return GraphicSettingsAction(item);
    case wFindReplace: return FindReplaceAction(item);
    case wTimeAccuracy: return TimeAccuracyAction(item);
    case wRandomSequence: return RandomAction(item);
    case wKeyboard: return KeyboardAction(item);
    case wScriptDialog: return ScriptDialogAction(item);
    case wCsoundInstruments: return CsoundInstrumentsAction(item);
    case wCsoundTables: return CsoundTablesAction(item);
    default: break;
  }
  if (dialog == ResumeStopPtr || dialog == ResumeUndoStopPtr) return PauseAction(dialog, item);
  if (dialog == MIDIkeyboardPtr) return NoteNamesAction(item);
  if (dialog == StrikeModePtr) return StrikeModeAction(item);
  if (dialog == FileSavePreferencesPtr) return FileSavePreferencesAction(item);
  if (dialog == TuningPtr) return TuningAction(item);
  if (dialog == DefaultPerformanceValuesPtr) return DefaultPerformanceValuesAction();
  if (dialog == CsoundInstrMorePtr) return CsoundMoreParametersAction(item);
  // The import of a MIDI file first, then the editor's other items.
  if (w == wPrototypes || w == wPrototypes5) {
    const int imported = PrototypeImportAction(w, item);
    if (imported != kDialogNotUsed) return imported;
  }
  if (IsPrototypePage(w)) return PrototypePageAction(w, item);
  if (w == wMIDIfilter) return MIDIfilterAction(item);
  if (w == wMIDIorchestra) return MIDIorchestraAction(item);
  if (dialog == MIDIprogramPtr) return MIDIprogramAction(item);
  if (dialog == SixteenPtr) return SixteenChannelsAction(item);
  if (dialog == CMSettings) {
    if (item != kMIDIfilterItem) return DoCMSettingsEvent(dialog, item);
    mMIDIfilter(Nw);
    return kDialogUsed;
  }
  // A dialog without actions of its own (the run-switch windows, whose boxes the
  // event loop toggles).
  return kDialogNotUsed;
}

}  // namespace

int DialogCommonEnd(int result) {
  HideMessageWindow();
  return result;
}

int DoDialog(const plat::Event& e) {
  plat::DialogPtr dialog = nullptr;
  int item = 0;
  bool returnKey = false;
  if (e.what == plat::keyDown) {
    plat::WindowPtr front = nullptr;
    int result = kDialogUsed;
    switch (DialogKey(e, &front, &result)) {
      case KeyOutcome::Answered:
        return result;
      case KeyOutcome::ClickItem1:
        dialog = front;
        item = 1;
        returnKey = true;
        break;
      case KeyOutcome::GoesOn:
        break;
    }
  }
  if (!returnKey && (!plat::DialogSelect(e, &dialog, &item) || dialog == nullptr)) return kDialogNotUsed;
  const int w = WindowIndexOf(dialog);
  if (IsWindowIndex(w) && !IsDialog[w]) return kNotDialogEvent;
  const plat::DialogItem* it = plat::DialogItemAt(dialog, item);
  if (it == nullptr) return kDialogNotUsed;
  const int16_t kind = static_cast<int16_t>(it->type & ~plat::itemDisable);
  if (kind == plat::editText) {
    if (e.what == plat::keyDown || e.what == plat::autoKey) MarkFloatingTyped(dialog);
    return kDialogUsed;
  }
  if (kind == plat::statText && !Help) return kDialogNotUsed;
  plat::SetCursorById(plat::watchCursor);
  if (dialog == FAQPtr && item == kFAQokItem) {
    Help = 0;
    plat::HideWindow(FAQPtr);
    return kDialogUsed;
  }
  if (Help && !returnKey) return ShowHelpOfItem(dialog, item);
  Option = (e.modifiers & plat::optionKey) != 0 ? 1 : 0;
  return Dispatch(dialog, w, item);
}
