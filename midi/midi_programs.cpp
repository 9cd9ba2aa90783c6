#include "midi/midi_programs.h"

#include "core/floating_dialogs.h"
#include "core/window_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace {

constexpr int kProgramNameField = 133;  // the MIDI program dialog's name of the program

}  // namespace

int CurrentMIDIprogram[kMIDIchannels + 1];
int TestMIDIChannel;
int ChangedMIDIprogram;
int NewOrchestra;

void InitMidiProgramGlobals() {
  for (int& p : CurrentMIDIprogram) p = 0;
  TestMIDIChannel = 1;
  ChangedMIDIprogram = 0;
  NewOrchestra = 1;
}

void ClearOrchestra() {
  if (MIDIprogramPtr != nullptr) {
    plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField, "");
    const int ch = TestMIDIChannel;
    if (ch >= 1 && ch <= 16) {
      const int program = CurrentMIDIprogram[ch];
      if (program >= 1 && program <= 128 && plat::DialogItemAt(MIDIprogramPtr, program) != nullptr)
        plat::HiliteControl(plat::DialogItemAt(MIDIprogramPtr, program)->control, 0);
      // The sixteen-channel dialog numbers its channel buttons from 2.
      if (SixteenPtr != nullptr && plat::DialogItemAt(SixteenPtr, ch + 1) != nullptr)
        plat::HiliteControl(plat::DialogItemAt(SixteenPtr, ch + 1)->control, 0);
    }
  }
  for (int ch = 1; ch <= 16; ++ch) {
    CurrentMIDIprogram[ch] = 0;
    if (gpDialogs[wMIDIorchestra] != nullptr)
      plat::SetDialogItemText(gpDialogs[wMIDIorchestra], ch, "[unknown instrument]");
  }
  // The program changes that reset a running device join with the MIDI driver.
  ChangedMIDIprogram = 0;
  NewOrchestra = 1;
}
