#include "app/edit_commands.h"

#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/device_commands.h"
#include "app/name_lists.h"
#include "app/window_activation.h"
#include "core/clipboard.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/paged_chooser.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "timing/selection_expansion.h"

namespace {

constexpr int kRecordSelectAll = 6;
constexpr int kRecordCut = 61, kRecordCopy = 62, kRecordPaste = 63, kRecordClear = 64;
constexpr int32_t kWholeField = 32767;
constexpr int kChooserWidth = 16;   // characters of a name button in the chooser

// LastAction values of the edits made here (the others: core/typing.h, timing/selection_expansion.h).
constexpr int kNothingToUndo = 2;
constexpr int kCutInField = 4;
constexpr int kPaste = 5;
constexpr int kPasteInField = 6;
constexpr int kCopy = 7;
constexpr int kDeleteInText = 8;

enum class Edit { Cut, Copy, Paste, Clear };

bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

int32_t SelectionStart(int w) {
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  return start;
}

// The engine's edit with automatic scrolling on for its duration; its result.
ReturnCode Scrolling(int w, int (*edit)(int)) {
  TextAutoView(1, 1, TEH[w]);
  const ReturnCode r = edit(w);
  TextAutoView(1, 0, TEH[w]);
  return r;
}

// A cut or a paste, which Undo takes back in w.
void UndoableEdit(int w, int (*edit)(int), int action) {
  const int32_t start = SelectionStart(w);
  // A paste the text has no room for changed nothing (the user was told): nothing to undo.
  if (Scrolling(w, edit) != 1) return;
  UndoPos = start;
  LastAction = action;
  UndoWindow = w;
  UpdateDirty(0, w);
  ShowSelect(1, w);
}

void EditText(int w, Edit edit) {
  switch (edit) {
    case Edit::Cut:
      UndoableEdit(w, TextCut, kCut);
      // Whatever the file held is gone: the window is a new document now.
      if (IsEmpty(w)) ForgetFileName(w);
      return;
    case Edit::Copy:
      TextCopy(w);
      if (LastAction == 0) LastAction = kCopy;
      LastComputeWindow = w;
      return;
    case Edit::Paste:
      UndoableEdit(w, TextPaste, kPaste);
      return;
    case Edit::Clear:
      TextDelete(w);
      UpdateDirty(0, w);
      return;
  }
}

// The edit of the front dialog's current field.
void EditField(int w, Edit edit) {
  plat::WindowRecord* d = plat::FrontWindow();
  if (d == nullptr || !d->isDialog) return;
  switch (edit) {
    case Edit::Cut: plat::DialogCut(d); break;
    case Edit::Copy: plat::DialogCopy(d); break;
    case Edit::Paste: plat::DialogPaste(d); break;
    case Edit::Clear: plat::DialogDelete(d); break;
  }
  if (edit == Edit::Cut || edit == Edit::Paste) {
    LastAction = edit == Edit::Cut ? kCutInField : kPasteInField;
    if (Nw == w) {
      UndoWindow = w;
      app::GetDialogValues(w);
    }
  }
  if (edit == Edit::Cut || edit == Edit::Copy) CCUTEToScrap();
  if (edit != Edit::Copy) UpdateDirty(1, w);
}

ReturnCode EditCommand(int w, Edit edit, int instruction) {
  if (!IsWindowIndex(w) || (!Editable[w] && !HasFields[w])) return NO;
  if (edit == Edit::Paste && Editable[w] && LockedWindow[w]) return NO;
  if (RecordEditWindow(w) == 1) AppendScript(instruction);
  if (IsTextWindow(w)) EditText(w, edit);
  else if (IsDialog[w]) EditField(w, edit);
  return OK;
}

// A refusal told by an alert, which fails a batch run too; NO.
ReturnCode Refused(const char* why) {
  Alert1(why);
  TellFailure(why);
  return NO;
}

// Lets the user pick a name of the list; OK when none was picked. The name goes into
// target after a blank, with a bullet for each of its arguments.
ReturnCode PickInto(const NameList& list, int* target) {
  const int j = DoThings(list.names, 0, list.count, list.order, kChooserWidth, nullptr, nullptr, kChooserPush);
  if (j < 0 || j >= list.count) return NO;
  const std::string text = " " + NameWithArguments(list, j);
  Print(*target, text.c_str());
  return OK;
}

}  // namespace

ReturnCode mUndo(int /*w*/) {
  if (UndoFlag) {
    // The paused production takes its last step back.
    ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
    ResumeStopOn = 0;
    return UNDO;
  }
  const int w = UndoWindow;
  switch (LastAction) {
    case kTyping:
    case kCut:
    case kPaste:
    case kCopy:
    case kDeleteInText:
      if (!IsTextWindow(w)) break;
      Scrolling(w, TextUndo);
      ShowSelect(1, w);
      break;
    case kNothingToUndo:
      LastAction = 0;
      break;
    case kExpansionReplaced:
      UndoShowPeriods();
      break;
    default:
      break;
  }
  return OK;
}

ReturnCode mCut(int w) { return EditCommand(w, Edit::Cut, kRecordCut); }
ReturnCode mCopy(int w) { return EditCommand(w, Edit::Copy, kRecordCopy); }
ReturnCode mPaste(int w) { return EditCommand(w, Edit::Paste, kRecordPaste); }
ReturnCode mClear(int w) { return EditCommand(w, Edit::Clear, kRecordClear); }

ReturnCode mSelectAll(int w) {
  if (!IsWindowIndex(w)) return NO;
  const bool text = IsTextWindow(w);
  const bool fields = IsDialog[w] && HasFields[w] && gpDialogs[w] != nullptr;
  if (!text && !fields) return NO;
  Preamble();
  if (text) {
    SetSelect(0, GetTextLength(w), TEH[w]);
  } else {
    const int item = plat::GetDialogKeyboardFocusItem(gpDialogs[w]);
    if (item > 0) plat::SelectDialogItemText(gpDialogs[w], item, 0, kWholeField);
  }
  char name[kScriptArgTextSize];
  std::snprintf(name, sizeof name, "\"%s\"", WindowName[w]);
  AppendScriptWith(kRecordSelectAll, name);
  return OK;
}

ReturnCode mText(int /*w*/) {
  Token = 1 - Token;
  Dirty[wSettings] = 1;
  MaintainMenus();
  return OK;
}

ReturnCode mToken(int w) { return mText(w); }

ReturnCode mTypeNote(int w) {
  if (ReadKeyBoardOn) {
    ReadKeyBoardOn = 0;
    HideMessageWindow();
  } else {
    if (!OutMIDI) return Refused("Cannot type from MIDI because MIDI input/output is inactive");
    if (!NoteOnIn) {
      Refused("Can't type from MIDI because NoteOn's are not received. Check MIDI filter");
      mMIDIfilter(w);
      return NO;
    }
    FoundNote = TickDone = 0;
    EmptyBeat = 1;
    ShowMessage(1, wMessage, "Entering data from MIDI keyboard. Type cmd-J to return to text mode…"_mr);
    ResetMIDI(0);
    plat::FlushEvents(plat::MaskOf(plat::mouseDown) | plat::MaskOf(plat::keyDown));
    GetControlParameters();
    if (TransposeInput && LastEditWindow != wScript && TransposeValue != 0) TypeTransposition();
    ReadKeyBoardOn = 1;
  }
  Jcontrol = -1;
  QMActivateWindow(-10, w);
  return OK;
}

ReturnCode mPickPerformanceControl(int w) {
  int target = IsTextWindow(w) && !LockedWindow[w] ? w : LastEditWindow;
  if (!IsTextWindow(target)) return OK;
  if (PickInto(PerformanceControls(), &target) == OK) UpdateDirty(1, target);
  return OK;
}

ReturnCode mPickGrammarProcedure(int /*w*/) {
  int target = wGrammar;
  if (PickInto(GrammarProcedures(), &target) == OK) CompiledGr = 0;
  return OK;
}
