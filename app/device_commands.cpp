#include "app/device_commands.h"

#include "app/commands.h"
#include "core/run_switches.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"

namespace {

constexpr int kRecordMIDIOn = 20;   // the script instructions of the switches
constexpr int kRecordMIDIOff = 21;
constexpr int kRecordMIDIfileOn = 184;
constexpr int kRecordMIDIfileOff = 185;
constexpr int kRecordCsoundOn = 22;
constexpr int kRecordCsoundOff = 23;

// What every output switch does after it changed.
int OutputSwitched() {
  Dirty[wSettings] = 1;
  Preamble();
  SetButtons(1);
  return OK;
}

}  // namespace

int mMIDI(int /*w*/) {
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
int mMIDIfile(int /*w*/) {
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
int mCsound(int /*w*/) {
  OutCsound = !OutCsound;
  if (!OutCsound) {
    AppendScript(kRecordCsoundOff);
    CloseCsScore();
  } else {
    AppendScript(kRecordCsoundOn);
  }
  return OutputSwitched();
}
