#include "app/midi_dump_commands.h"

#include <cstdio>

#include "app/commands.h"
#include "core/document_io.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/launching.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_capture.h"
#include "midi/midi_driver.h"
#include "midi/midi_dump.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int32_t kQueuedAhead = 2022;   // bytes sent ahead of the clock before a mark is set
constexpr int32_t kQueueLimit = 4045;    // bytes sent ahead of the clock before the sending waits for the mark
constexpr int32_t kPollMs = 10;
constexpr int kTextFileType = 1;

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// An alert that is also the failure of the command.
void AlertFailure(const char* text) {
  Alert1(text);
  TellFailure(text);
}

void TellCount(int store, const char* format, long n) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, n);
  ShowMessage(store, wMessage, line);
}

// The user may stop a long reading or sending with a click: whether to go on.
bool GoOn(const char* question) { return !plat::Button() || Answer(question, 'Y') == YES; }

// Writes the n bytes of p_Code into the file chosen in the save dialog. OK (also when
// the dialog was cancelled), or the failure of making or writing the file (told).
ReturnCode SaveDump(int32_t n) {
  TellCount(YES, "%ld bytes received. Writing them to text file.", static_cast<long>(n));
  FileNameBuffer name = "Dump";
  FileDialogReply reply;
  if (NewFile(-1, kTextFileType, name, &reply, "MIDI dump") != 1) return OK;
  int16_t refnum = -1;
  LastOSError = 0;
  ReturnCode r = CreateFile(-1, -1, kTextFileType, name, &reply, &refnum);
  if (r != OK) {
    TellFileFailure("Can't save", plat::SpecPath(reply.spec), LastOSError);
    NSWCleanupReply(&reply);
    return r;
  }
  ++SaveOn;
  PleaseWait();
  r = WriteMidiDump(refnum, *p_Code, n);
  // A plain text has no end to write: the file is cut after its last line.
  if (r == OK) r = WriteEnd(-1, refnum);
  if (r == OK) r = EndWrittenFile(refnum);
  r = FinishSave(-1, r == OK ? OK : ABORT, &refnum, &reply.spec);
  --SaveOn;
  if (r == OK) reply.saveCompleted = 1;
  NSWCleanupReply(&reply);
  return r;
}

// Reads the dump chosen in the open dialog into p_Code, record i dated i / Time_res
// (driver units). OK with *p_n records read; NO (told) when it is no dump, is shorter
// than its count or a line is no number; ABORT when the dialog was cancelled.
// *p_sysex: the user said the data are system exclusive.
ReturnCode ReadDump(int32_t* p_n, bool* p_sysex) {
  FileNameBuffer name = "";
  plat::FSSpec spec;
  if (OldFile(-1, kTextFileType, name, &spec) != 1) return ABORT;
  constexpr const char* kShort = "Couldn't read enough bytes from this file. Check its format";
  int16_t refnum = -1;
  const int err = MyOpen(&spec, plat::fsRdPerm, &refnum);
  if (err != 0) {
    TellFileFailure("Can't open", plat::SpecPath(spec), err);
    AlertFailure(kShort);
    return NO;
  }
  int32_t pos = 0, n = 0;
  const MidiDumpHeader header = ReadMidiDumpHeader(refnum, &n, &pos);
  if (header != MidiDumpHeader::Read) {
    CloseMe(&refnum);
    if (header == MidiDumpHeader::NotADump) Alert1("This file does not contain appropriate (decimal) code");
    AlertFailure(kShort);
    return NO;
  }
  MyDisposeHandle(&p_Code);
  p_Code = GiveSpaceFor<MIDIcode>(n > 0 ? n : 1);
  if (p_Code == nullptr) {
    CloseMe(&refnum);
    return NO;
  }
  const int sysex = Answer("Is it system exclusive data", 'Y');
  if (sysex == ABORT) {
    CloseMe(&refnum);
    return NO;
  }
  *p_sysex = sysex == YES;
  Alert1("Set MIDI device ready to ‘receive’ mode and click ‘OK’"_mr);
  TellCount(YES, "Reading %ld bytes from file…"_mr, static_cast<long>(n));
  plat::WaitMouseUp();
  int32_t i = 0;
  for (; i < n; ++i) {
    PleaseWait();
    int32_t value = 0;
    if (ReadMidiDumpByte(refnum, &value, &pos) != OK) {
      CloseMe(&refnum);
      AlertFailure(kShort);
      return NO;
    }
    (*p_Code)[i] = MIDIcode{Time_res > 0 ? i / Time_res : i, value, 0};
    if (!GoOn("Continue reading")) {
      ++i;
      break;
    }
  }
  CloseMe(&refnum);
  *p_n = i;
  return OK;
}

// Waits until the driver clock reaches date (driver units), telling the seconds left.
void IdleUntil(int32_t date) {
  long shown = -1;
  for (;;) {
    const int32_t now = static_cast<int32_t>(GetDriverTime());
    if (now >= date) break;
    const long seconds = static_cast<long>(date - now) * Time_res / 1000 + 1;
    if (seconds != shown) {
      TellCount(NO, "Idling (%ld sec)", seconds);
      shown = seconds;
    }
    WaitABit(kPollMs);
  }
  HideWindowOf(wInfo);
}

// Sends the n records of p_Code as raw bytes at their dates; system exclusive data
// from their first 0xF0 on.
void SendDump(int32_t n, bool sysex) {
  bool started = !sysex;
  int32_t sent = 0, mark = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (!GoOn("Continue sending")) break;
    PleaseWait();
    const MIDIcode c = (*p_Code)[i];
    Tcurr = c.time;
    const uint8_t byte = static_cast<uint8_t>(c.byte & 0xFF);
    if (!started && byte != 0xF0) continue;
    started = true;
    MIDIEvent e{};
    e.time = Tcurr;
    e.type = kRawEvent;
    e.data2 = byte;
    DriverWrite(Tcurr * Time_res, /*nseq=*/0, &e);
    ++sent;
    // No more than some 2000 bytes wait ahead of the clock.
    if (sent > kQueuedAhead && mark < 0) mark = Tcurr;
    if (sent > kQueueLimit) {
      IdleUntil(mark);
      sent = kQueuedAhead;
      mark = -1;
    }
  }
}

}  // namespace

ReturnCode mReceiveMIDI(int /*w*/) {
  if (CheckMemory() != OK || TaskIsBusy() || ReadKeyBoardOn || HangOn || ScriptExecOn) return NO;
  Preamble();
  if (Answer("Load and save MIDI data from device", 'Y') != YES) {
    HideMessageWindow();
    return OK;
  }
  int32_t n = 0;
  ReturnCode r = LoadRawData(&n);
  if (r == OK) r = SaveDump(n);
  else if (r != ABORT) r = NO;
  MyDisposeHandle(&p_Code);
  HideMessageWindow();
  return r;
}

ReturnCode mSendMIDI(int /*w*/) {
  if (CheckMemory() != OK) return NO;
  if (!IsMidiDriverOn()) {
    if (Beta) Alert1("Err. mSendMIDI(). Driver is OFF");
    RefuseCommand("No MIDI driver runs: there is nothing to send the MIDI data to");
    return ABORT;
  }
  if (!OutMIDI) {
    AlertFailure("MIDI output is inactive (check the ‘Devices’ menu)"_mr);
    return NO;
  }
  Preamble();
  int32_t n = 0;
  bool sysex = false;
  const ReturnCode read = ReadDump(&n, &sysex);
  if (read != OK) {
    MyDisposeHandle(&p_Code);
    return read;
  }
  TellCount(YES, "Sending %ld bytes to MIDI device.", static_cast<long>(n));
  ResetMIDI(NO);
  SendDump(n, sysex);
  MyDisposeHandle(&p_Code);
  // The bytes queued ahead are all out before the command says so.
  while (static_cast<int32_t>(GetDriverTime()) + SetUpTime / Time_res < Tcurr) {
    PleaseWait();
    WaitABit(kPollMs);
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "%ld bytes have been sent. Check result on MIDI device", static_cast<long>(n));
  Alert1(line);
  HideMessageWindow();
  return OK;
}

ReturnCode mLoadTimePattern(int /*w*/) {
  if (!OutMIDI) {
    AlertFailure("Cannot load time pattern because MIDI output is inactive");
    return NO;
  }
  if (CheckMemory() != OK) return NO;
  Preamble();
  int answer = NO;
  if (LastEditWindow == wGrammar) answer = Answer("Insert pattern\rin current grammar", 'Y');
  else if (LastEditWindow == wAlphabet) answer = Answer("Insert pattern\rin current alphabet", 'Y');
  if (answer == YES) {
    const ReturnCode r = LoadTimePattern(LastEditWindow);
    return r == ABORT || r == STOP ? r : OK;
  }
  if (answer == NO) AlertFailure("First select grammar or alphabet window");
  return OK;
}
