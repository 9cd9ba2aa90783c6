// The clicks of the MIDI dialogs: the MIDI filter (window 33), the MIDI orchestra
// (window 38), the General MIDI program dialog and the sixteen-channel dialog.

#include <cstdio>
#include <string>

#include "app/dialog_actions.h"
#include "app/file_commands.h"
#include "app/open_file_command.h"
#include "app/window_activation.h"
#include "core/dialog_appearance.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/string_lists.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/midi_event.h"
#include "midi/midi_filters.h"
#include "midi/midi_output.h"
#include "midi/midi_programs.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

// The MIDI filter's buttons.
constexpr int kResetFilterItem = 48, kReceiveAllItem = 49, kReceiveNoneItem = 50, kPassAllItem = 51,
              kPassNoneItem = 52;
// The MIDI orchestra's buttons.
constexpr int kSaveOrchestraItem = 17, kOpenOrchestraItem = 18, kClearOrchestraItem = 19;
// The program dialog's buttons besides its 128 programs.
constexpr int kTestItem = 131, kListAllItem = 135, kOrchestraItem = 136, kQuickTimeItem = 137, kAllNotesOffItem = 138;
// The sixteen-channel dialog's buttons besides its channels (2 to 17).
constexpr int kCloseChannelsItem = 1, kProgramsItem = 19;

constexpr int32_t kProgramChangeWait = 500;   // ms, for the device to take the program

// The test melody on channel (1 to 16): OK, or ABORT when it could not start (told).
ReturnCode PlayTest(int channel) { return CheckMIDIOutPut(channel - 1) == OK ? OK : ABORT; }

// The channel typed into the program dialog becomes TestMIDIChannel; another number
// is refused, the field showing "[?]" selected, and the channel stays.
void ReadTestChannel() {
  long p = 0, q = 1;
  if (GetField(MIDIprogramPtr, YES, -1, kProgramChannelField, nullptr, &p, &q) != 1) return;
  const long typed = q != 0 ? p / q : p;
  if (q == 1 && typed >= 1 && typed <= kMIDIchannels) {
    TestMIDIChannel = static_cast<int>(typed);
    return;
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "MIDI channel range is 1..%ld. Can't accept %ld", static_cast<long>(kMIDIchannels),
                typed);
  RefuseValue(line);
  SetField(MIDIprogramPtr, -1, kProgramChannelField, "[?]");
  SelectField(MIDIprogramPtr, -1, kProgramChannelField, YES);
}

// The Notice window lists every General MIDI program.
void ListPrograms() {
  ClearWindow(0, wNotice);
  Print(wNotice, "List of all instruments (General MIDI)\r");
  for (int i = 0; i < MaxGeneralMIDIpatch && p_GeneralMIDIpatch != nullptr && p_GeneralMIDIpatchNdx != nullptr; ++i) {
    if (i >= HandleCount(p_GeneralMIDIpatch) || i >= HandleCount(p_GeneralMIDIpatchNdx)) break;
    if ((*p_GeneralMIDIpatch)[i] == nullptr) continue;
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "[%ld] %s\r", static_cast<long>((*p_GeneralMIDIpatchNdx)[i]),
                  *(*p_GeneralMIDIpatch)[i]);
    Print(wNotice, line);
  }
  if (TEH[wNotice] != nullptr) SetSelect(0, 0, TEH[wNotice]);
  ShowSelect(1, wNotice);
}

// Program p (1 to 128) chosen for TestMIDIChannel: the program change is sent at once;
// the program chosen a second time plays the test melody, a new one is shown and
// written into the orchestra.
int ChooseProgram(int p) {
  if (TestMIDIChannel < 2 || TestMIDIChannel > kMIDIchannels) {
    TestMIDIChannel = 1;
    HiliteChannelButton(1, kLitButton);
    SetField(MIDIprogramPtr, -1, kProgramChannelField, "1");
  }
  const int ch = TestMIDIChannel;
  MIDIEvent e{Tcurr, kTwoByteEvent, static_cast<uint8_t>(0xC0 + ch - 1), 0, static_cast<uint8_t>(p - 1)};
  int last = 0;
  if (SendToDriver(Tcurr * Time_res, 0, &last, &e) != OK) return ABORT;
  ChangedMIDIprogram = 1;
  WaitABit(kProgramChangeWait);
  HiliteProgramButton(p, kLitButton);
  if (p == CurrentMIDIprogram[ch]) {
    const ReturnCode r = PlayTest(ch);
    return r == OK ? kDialogUsed : r;
  }
  HiliteProgramButton(CurrentMIDIprogram[ch], 0);
  CurrentMIDIprogram[ch] = p;
  const std::string text = ProgramText(p);
  plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField, text);
  SetField(nullptr, wMIDIorchestra, ch, text.c_str());
  NewOrchestra = 1;
  UpdateDirty(1, wMIDIorchestra);
  ShowMessage(1, wMessage, "Click again this button to hear a sound sample…"_mr);
  return kDialogUsed;
}

}  // namespace

int MIDIfilterAction(int item) {
  switch (item) {
    case kResetFilterItem:
      if (Answer("Reset filter to startup settings", 'N') == YES) ResetMIDIFilter();
      break;
    case kReceiveAllItem:
      MIDIinputFilter = -1;
      GetInputFilterWord();
      break;
    case kReceiveNoneItem:
      MIDIinputFilter = MIDIoutputFilter = 0;
      GetInputFilterWord();
      GetOutputFilterWord();
      break;
    case kPassAllItem:
      MIDIoutputFilter = MIDIinputFilter = -1;
      GetInputFilterWord();
      GetOutputFilterWord();
      break;
    case kPassNoneItem:
      MIDIoutputFilter = 0;
      GetOutputFilterWord();
      break;
    default:
      if (SwitchFilterBox(item) == FilterBoxChange::NoteOnInputOff)
        Alert1("You disabled the reception of NoteOn's. Most MIDI data received by QM2 is now meaningless");
      break;
  }
  // The words follow the flags at once, so that the settings saved next hold what the
  // dialog shows.
  SetOutputFilterWord();
  Dirty[wSettings] = 1;
  const ReturnCode r = SetFilterDialog();
  if (r != OK) return r;
  return DialogCommonEnd(kDialogUsed);
}

int MIDIorchestraAction(int item) {
  ClearMessage();
  ReturnCode r = OK;
  switch (item) {
    case kOpenOrchestraItem:
      r = mOpenFile(wMIDIorchestra);
      return r == OK ? kDialogUsed : r;
    case kSaveOrchestraItem:
      r = mSaveAs(wMIDIorchestra);
      return r == OK ? kDialogUsed : r;
    case kClearOrchestraItem:
      if (Answer("Clear all instruments", 'N') != YES) break;
      if (ClearWindow(0, wMIDIorchestra) != 1) break;
      ForgetFileName(wMIDIorchestra);
      NewOrchestra = 1;
      break;
    default: break;
  }
  return kDialogUsed;
}

int MIDIprogramAction(int item) {
  ClearMessage();
  ReadTestChannel();
  ReturnCode r = OK;
  switch (item) {
    case kTestItem: r = PlayTest(TestMIDIChannel); break;
    case kListAllItem: ListPrograms(); break;
    case kOrchestraItem: r = QMActivateWindow(-10, wMIDIorchestra); break;
    case kQuickTimeItem:
      Alert1("If you run an old version of QuickTime, some instruments may not yet be implemented");
      break;
    case kAllNotesOffItem: r = AllNotesOffAllChannels(); break;
    default:
      if (item >= 1 && item <= kMIDIprograms) return ChooseProgram(item);
      break;
  }
  return r == OK ? DialogCommonEnd(kDialogUsed) : r;
}

int SixteenChannelsAction(int item) {
  ClearMessage();
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  if (item == kCloseChannelsItem) {
    ShowFloatingDialog(FloatingDialog::Sixteen, false);
    ShowFloatingDialog(FloatingDialog::MIDIprogram, false);
    return kDialogUsed;
  }
  if (item == kProgramsItem) {
    ShowFloatingDialog(FloatingDialog::MIDIprogram, true);
    QMUpdateDialog(MIDIprogramPtr);
    return kDialogUsed;
  }
  if (item < 2 || item > kMIDIchannels + 1) return kDialogUsed;
  const int ch = item - 1;
  const int old = TestMIDIChannel;
  if (ch != old && old >= 1 && old <= kMIDIchannels) {
    HiliteProgramButton(CurrentMIDIprogram[old], 0);
    HiliteChannelButton(old, 0);
  }
  TestMIDIChannel = ch;
  if (CurrentMIDIprogram[ch] > 0) {
    HiliteProgramButton(CurrentMIDIprogram[ch], kLitButton);
    WritePatchName();
  } else if (MIDIprogramPtr != nullptr) {
    // A channel without a program shows no name, rather than the last channel's.
    plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField, "");
  }
  HiliteChannelButton(ch, kLitButton);
  char number[8];
  std::snprintf(number, sizeof number, "%d", ch);
  SetField(MIDIprogramPtr, -1, kProgramChannelField, number);
  const ReturnCode r = PlayTest(ch);
  return r == OK ? kDialogUsed : r;
}
