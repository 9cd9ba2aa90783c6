/*
 * Keeps the program of each channel and shows it in the program, sixteen-channel and orchestra
 * dialogs. The table CurrentMIDIprogram is the reference and the dialogs follow it, so code that
 * changes an entry must unlight the old button while the old number is still there. A dialog that
 * isn't made is passed over, and the table stays usable without windows.
 */
#include "midi/midi_programs.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/floating_dialogs.h"
#include "core/string_lists.h"
#include "core/window_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace {

const char kUnknownInstrument[] = "[unknown instrument]";

// An item may be missing or have no control; both are passed over like a missing dialog.
void Hilite(plat::DialogPtr d, int item, int state) {
  if (d == nullptr) return;
  const plat::DialogItem* it = plat::DialogItemAt(d, item);
  if (it != nullptr && it->control != nullptr) plat::HiliteControl(it->control, static_cast<int16_t>(state));
}

}  // namespace

// Slot 0 is spare, so that a channel number from 1 to 16 is the index.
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

std::string ProgramText(int program) {
  if (program < 1 || program > kMIDIprograms) return kUnknownInstrument;
  const char* name = GeneralMIDIpatchName(program);
  char text[kFieldSize];
  if (name == nullptr) std::snprintf(text, sizeof text, "[%ld]", static_cast<long>(program));
  else std::snprintf(text, sizeof text, "[%ld] %s", static_cast<long>(program), name);
  return text;
}

void HiliteProgramButton(int program, int state) {
  // The item number is the program number itself, so the range test also keeps other items of the
  // dialog from being touched.
  if (program >= 1 && program <= kMIDIprograms) Hilite(MIDIprogramPtr, program, state);
}

void HiliteChannelButton(int channel, int state) {
  // The sixteen-channel dialog numbers its channel buttons from 2.
  if (channel >= 1 && channel <= kMIDIchannels) Hilite(SixteenPtr, channel + 1, state);
}

ReturnCode WritePatchName() {
  const int ch = TestMIDIChannel;
  if (ch < 1 || ch > kMIDIchannels || MIDIprogramPtr == nullptr) return OK;
  const int program = CurrentMIDIprogram[ch];
  // A channel without a program leaves the field as it stands; ClearOrchestra is what empties it.
  if (program < 1 || program > kMIDIprograms) return OK;
  plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField, ProgramText(program));
  return OK;
}

void ClearOrchestra() {
  if (MIDIprogramPtr != nullptr) plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField, "");
  const int ch = TestMIDIChannel;
  if (ch >= 1 && ch <= kMIDIchannels) {
    // Must come before the loop below, which zeroes the number that tells which button is lit.
    HiliteProgramButton(CurrentMIDIprogram[ch], 0);
    HiliteChannelButton(ch, 0);
  }
  for (int c = 1; c <= kMIDIchannels; ++c) {
    CurrentMIDIprogram[c] = 0;
    // The orchestra dialog's items 1 to 16 are the names of the channels with the same numbers.
    if (gpDialogs[wMIDIorchestra] != nullptr) plat::SetDialogItemText(gpDialogs[wMIDIorchestra], c, kUnknownInstrument);
  }
  // The program changes that reset a running device join with the MIDI driver.
  ChangedMIDIprogram = 0;
  NewOrchestra = 1;
}
