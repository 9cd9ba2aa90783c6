#include "app/edit_commands.h"

#include <cstdio>

#include "app/commands.h"
#include "app/device_commands.h"
#include "core/input_transposition.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/script_line.h"

namespace {

constexpr int kRecordSelectAll = 6;
constexpr int32_t kWholeField = 32767;

}  // namespace

int mSelectAll(int w) {
  if (!IsWindowIndex(w)) return NO;
  const bool text = Editable[w] && TEH[w] != nullptr;
  const bool fields = IsDialog[w] && HasFields[w] && gpDialogs[w] != nullptr;
  if (!text && !fields) return NO;
  Preamble();
  if (text) {
    SetSelect(0, GetTextLength(w), TEH[w]);
  } else {
    const int item = plat::GetDialogKeyboardFocusItem(gpDialogs[w]);
    if (item > 0) plat::SelectDialogItemText(gpDialogs[w], item, 0, kWholeField);
  }
  if (ScriptLine.argtext != nullptr && HandleCount(ScriptLine.argtext) > 0 && (*ScriptLine.argtext)[0] != nullptr &&
      MyGetHandleSize((*ScriptLine.argtext)[0]) >= kScriptArgTextSize)
    std::snprintf(*(*ScriptLine.argtext)[0], kScriptArgTextSize, "%s", WindowName[w]);
  AppendScript(kRecordSelectAll);
  return OK;
}

int mTypeNote(int w) {
  if (ReadKeyBoardOn) {
    ReadKeyBoardOn = 0;
    if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  } else {
    if (!OutMIDI) {
      Alert1("Cannot type from MIDI because MIDI input/output is inactive");
      return NO;
    }
    if (!NoteOnIn) {
      Alert1("Can't type from MIDI because NoteOn's are not received. Check MIDI filter");
      mMIDIfilter(w);
      return NO;
    }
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
