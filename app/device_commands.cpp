#include "app/device_commands.h"

#include "app/commands.h"
#include "app/edit_commands.h"
#include "app/window_activation.h"
#include "core/dialog_appearance.h"
#include "core/floating_dialogs.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/endpoint_lists.h"
#include "midi/midi_driver.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"

namespace {

constexpr int kRecordMIDIOn = 20, kRecordMIDIOff = 21;   // the script instructions of the switches
constexpr int kRecordMIDIfileOn = 184, kRecordMIDIfileOff = 185;
constexpr int kRecordCsoundOn = 22, kRecordCsoundOff = 23;
constexpr uint32_t kAudioMidiSetup = 0x414D4453;   // 'AMDS'

// What every output switch does after it changed.
ReturnCode OutputSwitched() {
  Dirty[wSettings] = 1;
  Preamble();
  SetButtons(1);
  return OK;
}

// A floating dialog in front and drawn.
void ShowDrawn(FloatingDialog d, plat::WindowRecord* dialog) {
  ShowFloatingDialog(d, true);
  QMUpdateDialog(dialog);
}

}  // namespace

ReturnCode mMIDI(int /*w*/) {
  // Without a driver the switch could not stay on (SetButtons turns it off again).
  if (!OutMIDI && !InitOn && !IsMidiDriverOn())
    return RefuseCommand("Real-time MIDI can't be switched on: no MIDI driver is running");
  OutMIDI = !OutMIDI;
  if (!OutMIDI) {
    AppendScript(kRecordMIDIOff);
  } else {
    AppendScript(kRecordMIDIOn);
    ResetMIDI(0);
  }
  return OutputSwitched();
}

// The file itself is made when the next performance begins: its name is asked then,
// in the save dialog.
ReturnCode mMIDIfile(int /*w*/) {
  WriteMIDIfile = !WriteMIDIfile;
  if (!WriteMIDIfile) {
    CloseMIDIFile();
    AppendScript(kRecordMIDIfileOff);
  } else {
    AppendScript(kRecordMIDIfileOn);
  }
  return OutputSwitched();
}

// The score file itself is made when the next performance begins: its name is asked
// then, in the save dialog.
ReturnCode mCsound(int /*w*/) {
  OutCsound = !OutCsound;
  if (!OutCsound) {
    AppendScript(kRecordCsoundOff);
    CloseCsScore();
  } else {
    AppendScript(kRecordCsoundOn);
  }
  return OutputSwitched();
}

ReturnCode mMIDIinputcheck(int /*w*/) {
  if (!OutMIDI) {
    Alert1("MIDI input is inactive (check the ‘Devices’ menu)"_mr);
    return NO;
  }
  FlashInfo("CoreMIDI driver is being used");
  mShowCMSettings(wData);
  Alert1("Notes played on external MIDI device will be shown in the ‘Data’ window. Otherwise select the proper input…"_mr);
  mTypeNote(wData);
  if (TEH[wData] != nullptr) {
    int32_t start = 0, end = 0;
    TextGetSelection(&start, &end, TEH[wData]);
    SetSelect(end, end, TEH[wData]);
    ShowSelect(1, wData);
  }
  return OK;
}

ReturnCode mMIDIoutputcheck(int /*w*/) {
  if (!OutMIDI) {
    Alert1("MIDI output is inactive (check the ‘Devices’ menu)"_mr);
    return NO;
  }
  Preamble();
  ShowDrawn(FloatingDialog::Sixteen, SixteenPtr);
  return OK;
}

ReturnCode mMIDIfilter(int /*w*/) {
  QMActivateWindow(-10, wMIDIfilter);
  return OK;
}

ReturnCode mMIDIorchestra(int w) {
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  if (mMIDIoutputcheck(w) != OK) return NO;
  ShowDrawn(FloatingDialog::MIDIprogram, MIDIprogramPtr);
  QMActivateWindow(-10, wMIDIorchestra);
  return OK;
}

ReturnCode mCsoundInstrumentsSpecs(int /*w*/) {
  QMActivateWindow(-10, wCsoundInstruments);
  return OK;
}

ReturnCode mShowCMSettings(int /*w*/) {
  if (plat::IsLiveWindow(CMSettings)) {
    QMUpdateDialog(CMSettings);
    plat::ShowWindow(CMSettings);
    plat::SelectWindow(CMSettings);
  }
  return OK;
}

ReturnCode mOpenAudioMidiSetup(int /*w*/) {
  StopWait();
  // The program that the user's launch table names for the set-up's signature.
  return LaunchOSXApplication(kAudioMidiSetup) == 1 ? OK : ABORT;
}

ReturnCode mOMS(int /*w*/) {
  Alert1("The OMS driver is not available in this version of Quelmor.");
  Oms = 0;
  return OK;
}
