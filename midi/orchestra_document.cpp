/*
 * Moves the programs of the sixteen channels between CurrentMIDIprogram and a text document.
 * Loading parses into a local array and touches the shared table only once the last program has
 * been accepted; it then refreshes the fields and sends the programs to a running driver. Saving
 * writes header, count, programs and end mark in that order, passing the first failure along to
 * the completion step. LoadOn and SaveOn are counters raised during the work, so each exit after
 * the increment has to lower them again.
 */
#include "midi/orchestra_document.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/dialog_items.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/own_document_saves.h"
#include "core/run_state.h"
#include "core/string_lists.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "midi/midi_programs.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int kOrchestraFileType = 17;
constexpr int kUnknown = 0;
const char kUnknownInstrument[] = "[unknown instrument]";

void ClearMessageWindow() {
  ClearMessage();
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
}

// The program dialog's buttons of the current channel: its program and its channel.
void HiliteCurrentChannel(int state) {
  // Channels count from 1, so slot 0 of CurrentMIDIprogram is unused; a TestMIDIChannel outside
  // 1..16 must be stopped before it serves as an index.
  const int ch = TestMIDIChannel;
  if (ch < 1 || ch > kMIDIchannels) return;
  HiliteProgramButton(CurrentMIDIprogram[ch], state);
  HiliteChannelButton(ch, state);
}

// STOP is accepted as a line here and for the program numbers, but not for the count, which other
// lines must follow.
bool Line(int16_t refnum, int32_t* p_pos, std::string* out) {
  const int r = ReadLineText(0, 0, refnum, 0, LineForm::Complete, out, p_pos);
  return r == 1 || r == STOP;
}

enum class Reading { Read, Failed, Refused };

// The programs of the document, channel by channel, into programs[1..16].
Reading ReadPrograms(int16_t refnum, const char* name, int (&programs)[kMIDIchannels + 1]) {
  int32_t pos = 0;
  std::string text;
  if (!Line(refnum, &pos, &text)) return Reading::Failed;
  int version = 0;
  // A failed check that leaves version at 0 is reported as an unreadable file; with a version
  // filled in it becomes Refused, for which the loader shows no alert of its own.
  if (!CheckVersion(&version, text.c_str(), name)) return version == 0 ? Reading::Failed : Reading::Refused;
  int32_t count = 0;
  if (!Line(refnum, &pos, &text) || ReadLong(refnum, &count, &pos) != 1) return Reading::Failed;
  // A count other than 16 is read as 16: the document always has one line per channel.
  for (int ch = 1; ch <= kMIDIchannels; ++ch) {
    // Starting at -1 makes a read that stores nothing fail the range test below.
    int program = -1;
    const int r = ReadInteger(refnum, &program, &pos);
    if ((r != 1 && r != STOP) || program < 0 || program > 128) return Reading::Failed;
    programs[ch] = program;
  }
  return Reading::Read;
}

// The programs read take effect: shown in the orchestra's fields and, while the
// driver runs, sent.
void TakePrograms(const int (&programs)[kMIDIchannels + 1]) {
  for (int ch = 1; ch <= kMIDIchannels; ++ch) {
    // Every channel is cleared before the first program is set, so none keeps a value of the
    // former orchestra during the second loop.
    CurrentMIDIprogram[ch] = kUnknown;
    if (gpDialogs[wMIDIorchestra] != nullptr) SetField(nullptr, wMIDIorchestra, ch, kUnknownInstrument);
  }
  for (int ch = 1; ch <= kMIDIchannels; ++ch) {
    const int c = programs[ch];
    CurrentMIDIprogram[ch] = c;
    ChangedMIDIprogram = 1;
    // Program 0 means none: nothing is sent, and the field keeps the unknown-instrument text from
    // the first loop.
    if (c < 1 || c > 128) continue;
    if (IsMidiDriverOn() && !InitOn) {
      // MIDI numbers channels and programs from 0 and the document from 1: channel 10 with program
      // 25 goes out as status 0xC9 and data 24.
      MIDIEvent e{Tcurr, kTwoByteEvent, static_cast<uint8_t>(0xC0 + ch - 1), 0, static_cast<uint8_t>(c - 1)};
      int last = 0;
      SendToDriver(Tcurr * Time_res, 0, &last, &e);
    }
    if (gpDialogs[wMIDIorchestra] != nullptr) SetField(nullptr, wMIDIorchestra, ch, ProgramText(c).c_str());
  }
}

}  // namespace

int LoadMIDIorchestra(int16_t refnum, int open) {
  ++LoadOn;
  if (MIDIprogramPtr != nullptr) plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField, "");
  // The buttons are found through CurrentMIDIprogram, so the old ones must be unlit before the
  // load changes it; finish lights those of the new state.
  HiliteCurrentChannel(0);
  // Each return below goes through finish, which lowers LoadOn and rebuilds the name field from
  // the table, so a failed load shows the former program again.
  auto finish = [](int result) {
    HiliteCurrentChannel(1);
    if (MIDIprogramPtr != nullptr) {
      const int ch = TestMIDIChannel;
      const int program = ch >= 1 && ch <= kMIDIchannels ? CurrentMIDIprogram[ch] : 0;
      plat::SetDialogItemText(MIDIprogramPtr, kProgramNameField,
                              program >= 1 && program <= 128 ? ProgramText(program) : std::string());
    }
    --LoadOn;
    ClearMessageWindow();
    return result;
  };
  plat::FSSpec spec;
  if (open) {
    ShowMessage(1, wMessage, "Locate MIDI orchestra file…"_mr);
    FileNameBuffer chosen = "";
    if (OldFile(wMIDIorchestra, Option ? 0 : kOrchestraFileType, chosen, &spec) != 1) return finish(0);
    std::snprintf(FileName[wMIDIorchestra], sizeof FileName[wMIDIorchestra], "%s", chosen);
    if (const int err = MyOpen(&spec, plat::fsRdPerm, &refnum); err != 0) {
      TellError(35, err);
      return finish(0);
    }
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Loading ‘%s’ orchestra file…"_mr, NameInMessage(FileName[wMIDIorchestra]).c_str());
  ShowMessage(1, wMessage, line);
  int programs[kMIDIchannels + 1] = {};
  const Reading read = ReadPrograms(refnum, FileName[wMIDIorchestra], programs);
  if (read == Reading::Read) TakePrograms(programs);
  if (read == Reading::Failed) {
    Alert1("Can't read MIDI orchestra file…"_mr);
    std::snprintf(line, sizeof line, "Can't read MIDI orchestra file ‘%s’"_mr, NameInMessage(FileName[wMIDIorchestra]).c_str());
    TellFailure(line);
  }
  // The file is closed whatever the result, including one the caller opened; only this function's
  // copy of refnum is passed, so the caller must not go on using its own.
  CloseMe(&refnum);
  if (read != Reading::Read) return finish(0);
  if (open) {
    // spec is filled only when the user chose the file; with a caller's refnum the recorded
    // location stays as it is.
    TheVRefNum[wMIDIorchestra] = spec.vRefNum;
    WindowParID[wMIDIorchestra] = spec.parID;
  }
  Dirty[wMIDIorchestra] = 0;
  Created[wMIDIorchestra] = 1;
  NewOrchestra = 1;
  return finish(1);
}

namespace {

// The document's lines after its header. OK, or the failing write's result.
ReturnCode WritePrograms(int16_t refnum) {
  int r = WriteToFile(0, 0, "16", refnum);
  for (int ch = 1; r == OK && ch <= kMIDIchannels; ++ch) {
    // Values outside 1..128 are written as 0, which keeps each line within the 0..128 that
    // ReadPrograms accepts.
    const int program = CurrentMIDIprogram[ch] >= 1 && CurrentMIDIprogram[ch] <= 128 ? CurrentMIDIprogram[ch] : 0;
    // The name is for the reader of the file: programs read it by their number alone.
    const char* name = program == 0 ? kUnknownInstrument : GeneralMIDIpatchName(program);
    char text[kMessageSize];
    if (name == nullptr) std::snprintf(text, sizeof text, "%ld", static_cast<long>(program));
    else std::snprintf(text, sizeof text, "%ld %s", static_cast<long>(program), name);
    r = WriteToFile(0, 0, text, refnum);
  }
  return r;
}

}  // namespace

int SaveMIDIorchestra(int ask) {
  ShowMessage(1, wMessage, "Saving MIDI orchestra file…"_mr);
  OwnDocumentSave save;
  // This exit comes before SaveOn is raised, so it has only the message to clear.
  if (OpenOwnDocumentSave(wMIDIorchestra, kOrchestraFileType, ask != 0, &save) != OK) {
    ClearMessageWindow();
    return 0;
  }
  ++SaveOn;
  LastOSError = 0;
  int r = WriteHeader(wMIDIorchestra, save.refnum, save.spec);
  if (r == OK) r = WritePrograms(save.refnum);
  if (r == OK) r = WriteEnd(wMIDIorchestra, save.refnum) == 1 ? OK : ABORT;
  // Completion runs after a failed write too, since it takes r and the save opened above; its own
  // result then decides what is returned.
  r = CompleteOwnDocumentSave(wMIDIorchestra, r, &save);
  --SaveOn;
  ClearMessageWindow();
  return r == OK ? 1 : 0;
}
