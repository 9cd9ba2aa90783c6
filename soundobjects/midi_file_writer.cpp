#include "soundobjects/midi_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/file_access.h"
#include "core/file_name_length.h"
#include "core/file_save_preferences.h"
#include "core/file_types.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "scripts/script_line.h"

int MIDIfileOpened;
int MIDIfileOn;
int CurrentVolume[kMIDIchannels + 1];
char MIDIfileName[kFileNameSize];
int16_t MIDIRefNum = -1;
plat::FSSpec MIDIfileSpec;
FileDialogReply MIDIfileReply;
int32_t MIDIfileTrackNumber;
int MIDIfileTrackEmpty;
int32_t MIDItracklength;
int32_t MidiLen_pos;
uint32_t Midi_msg;
int32_t MIDIbytestate;
int32_t OldMIDIfileTime;

namespace {

constexpr int kMIDIfileTypeIndex = 11;   // file-type index of standard MIDI files
constexpr int kRecordMakeMIDIfile = 181;  // the script instruction that names a new file
constexpr int kNameField = 9;            // of the File save preferences dialog
constexpr int kMaxNameLength = 31;
constexpr int kProposedBaseLength = 27;  // the project's name in a proposed file name
constexpr int32_t kMaxTracks = 65535;    // what the header's two bytes can count
constexpr int64_t kMaxVarLen = 0x0FFFFFFF;   // four bytes of seven bits
// One tick is one millisecond: the tempo (µs per quarter) is 1000 x the division,
// and the tempo field holds 24 bits.
constexpr int32_t kMinDivision = 1, kMaxDivision = 16777;
constexpr int32_t kTrackCountPos = 10;
constexpr int kBusyStride = 256;         // bytes per frame of the busy cursor

// Case numbers of the failed writes, as TellError reports them.
constexpr int kCaseVarLen = 74, kCaseMessage = 73, kCaseLength = 69, kCaseTruncate = 80;

constexpr unsigned char header1[] = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00};
constexpr unsigned char MTrk[] = {0x4D, 0x54, 0x72, 0x6B};
constexpr unsigned char time_sig[] = {0x00, 0xFF, 0x58, 0x04, 0x01, 0x02, 0x18, 0x08};
constexpr unsigned char tempo_sig[] = {0x00, 0xFF, 0x51, 0x03};
constexpr unsigned char key_sig[] = {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00};
constexpr unsigned char end_of_track[] = {0x00, 0xFF, 0x2F, 0x00};
constexpr int32_t kMetaLength = sizeof time_sig + sizeof tempo_sig + 3 + sizeof key_sig;   // 21

// The file goes out through one buffer; lengths written earlier are patched in it
// while they are still there, else in the file.
struct Output {
  unsigned char bytes[1 << 16];
  int32_t used = 0;
  int32_t flushed = 0;   // bytes of the file before bytes[0]
};
Output out;

int32_t trackStart;      // file position of the open track's "MTrk"
int32_t messageDate;     // date of the status byte of the message in Midi_msg
int runningStatus;       // status that data bytes after a complete message repeat, 0 none
int32_t bytesSeen;       // for the busy cursor

// A system exclusive message being gathered, from F0 to F7 excluded.
bool inSysex;
int32_t sysexDate;
int32_t sysexLength;
Hdl<unsigned char> sysexBytes;

int32_t Position() { return out.flushed + out.used; }

void ReleaseReply() {
  NSWCleanupReply(&MIDIfileReply);
  NSWInitReply(&MIDIfileReply);
}

void ShowNameInDialog(const char* name) {
  if (FileSavePreferencesPtr != nullptr) plat::SetDialogItemText(FileSavePreferencesPtr, kNameField, name);
}

void ResetMessageState() {
  Midi_msg = 0;
  MIDIbytestate = 0;
  runningStatus = 0;
  inSysex = false;
  sysexLength = 0;
}

void ResetVolumes() {
  for (int c = 1; c <= kMIDIchannels; ++c) CurrentVolume[c] = -1;
}

// The writer is closed: nothing of the file is kept here.
void Forget() {
  MIDIfileOpened = 0;
  MIDIRefNum = -1;
  ReleaseReply();
  NewOrchestra = 1;
  MIDIfileName[0] = '\0';
  ShowNameInDialog("");
  out.used = out.flushed = 0;
  ResetMessageState();
  MyDisposeHandle(&sysexBytes);
}

// A write failed: the reason is told, and the new file deleted, so that nothing is
// left under the chosen name, which keeps what it held before. ABORT.
int Failed(int caseNumber, int err) {
  TellError(caseNumber, err);
  if (!MIDIfileOpened) return ABORT;
  std::string path = plat::SpecPath(MIDIfileSpec);
  if (path.empty()) path = macroman::ToUtf8(MIDIfileSpec.name);
  TellFileFailure("Can't save", path, err);
  AbandonSave(-1, &MIDIRefNum);
  Forget();
  return ABORT;
}

int Flush(int caseNumber) {
  if (out.used == 0) return OK;
  int32_t count = out.used;
  const int err = plat::FSWrite(MIDIRefNum, &count, out.bytes);
  out.flushed += count;
  out.used = 0;
  return err == 0 ? OK : Failed(caseNumber, err);
}

int Put(const unsigned char* p, int32_t n, int caseNumber) {
  if (n <= 8 && n <= static_cast<int32_t>(sizeof out.bytes) - out.used) {
    // The usual case, an event of a few bytes, copied without a call.
    for (int32_t i = 0; i < n; ++i) out.bytes[out.used + i] = p[i];
    out.used += n;
    return OK;
  }
  while (n > 0) {
    if (out.used == static_cast<int32_t>(sizeof out.bytes) && Flush(caseNumber) != OK) return ABORT;
    const int32_t room = static_cast<int32_t>(sizeof out.bytes) - out.used;
    const int32_t k = std::min(n, room);
    std::memcpy(out.bytes + out.used, p, static_cast<std::size_t>(k));
    out.used += k;
    p += k;
    n -= k;
  }
  return OK;
}

// Puts value as a variable-length number into b (room for 4 bytes); its byte count.
int VarLen(int64_t value, unsigned char* b) {
  if (value >= 0 && value < 0x80) {
    b[0] = static_cast<unsigned char>(value);
    return 1;
  }
  value = std::clamp<int64_t>(value, 0, kMaxVarLen);
  int n = 0;
  for (int shift = 21; shift > 0; shift -= 7)
    if (value >> shift || n > 0) b[n++] = static_cast<unsigned char>(0x80 | ((value >> shift) & 0x7F));
  b[n++] = static_cast<unsigned char>(value & 0x7F);
  return n;
}

// Writes a variable-length number and adds its byte count to *length.
int WriteVarLen(int64_t value, int32_t* length) {
  unsigned char b[4];
  const int n = VarLen(value, b);
  *length += n;
  return Put(b, n, kCaseVarLen);
}

void BigEndian(uint32_t value, unsigned char* b, int n) {
  for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(value >> (8 * (n - 1 - i)));
}

// Writes value as 4 bytes, highest first.
int WriteReverse(uint32_t value) {
  unsigned char b[4];
  BigEndian(value, b, 4);
  return Put(b, 4, kCaseLength);
}

// Overwrites n bytes written earlier at pos.
int PatchAt(int32_t pos, const unsigned char* b, int32_t n) {
  if (pos >= out.flushed && pos + n <= Position()) {
    std::memcpy(out.bytes + (pos - out.flushed), b, static_cast<std::size_t>(n));
    return OK;
  }
  if (Flush(kCaseLength) != OK) return ABORT;
  int err = plat::SetFPos(MIDIRefNum, plat::fsFromStart, pos);
  int32_t count = n;
  if (err == 0) err = plat::FSWrite(MIDIRefNum, &count, b);
  if (err == 0) err = plat::SetFPos(MIDIRefNum, plat::fsFromLEOF, 0);
  return err == 0 ? OK : Failed(kCaseLength, err);
}

// Cuts the file back to pos, dropping what was written after it.
int TruncateTo(int32_t pos) {
  if (pos >= out.flushed) {
    out.used = pos - out.flushed;
    return OK;
  }
  out.used = 0;
  int err = plat::SetEOF(MIDIRefNum, pos);
  if (err == 0) err = plat::SetFPos(MIDIRefNum, plat::fsFromLEOF, 0);
  out.flushed = pos;
  return err == 0 ? OK : Failed(kCaseTruncate, err);
}

int32_t Division() {
  if (!(Pclock > 0.)) return 1000;
  const double beat = 1000. * Pclock / Qclock;   // ms per beat
  if (!(beat < kMaxDivision)) return kMaxDivision;
  if (!(beat >= kMinDivision)) return kMinDivision;
  return static_cast<int32_t>(beat);
}

// The three meta events that begin a track of meta events.
int WriteMetaEvents() {
  unsigned char tempo[3];
  BigEndian(static_cast<uint32_t>(Division()) * 1000u, tempo, 3);
  if (Put(time_sig, sizeof time_sig, kCaseMessage) != OK || Put(tempo_sig, sizeof tempo_sig, kCaseMessage) != OK ||
      Put(tempo, 3, kCaseMessage) != OK)
    return ABORT;
  return Put(key_sig, sizeof key_sig, kCaseMessage);
}

// Begins a track chunk whose length is patched when it ends.
int OpenTrack(bool withMeta) {
  trackStart = Position();
  if (Put(MTrk, sizeof MTrk, kCaseLength) != OK) return ABORT;
  MidiLen_pos = Position();
  if (WriteReverse(0) != OK) return ABORT;
  MIDItracklength = 0;
  if (withMeta) {
    if (WriteMetaEvents() != OK) return ABORT;
    MIDItracklength = kMetaLength;
  }
  ResetMessageState();
  OldMIDIfileTime = -1;
  ResetVolumes();
  return OK;
}

// Ends the open track: its end event and its length; a track that no event reached is
// taken out of the file and not counted.
int CloseTrack() {
  if (MIDIfileTrackEmpty && MIDIfileTrackNumber > 1) {
    --MIDIfileTrackNumber;
    return TruncateTo(trackStart);
  }
  if (Put(end_of_track, sizeof end_of_track, kCaseMessage) != OK) return ABORT;
  MIDItracklength += sizeof end_of_track;
  unsigned char b[4];
  BigEndian(static_cast<uint32_t>(MIDItracklength), b, 4);
  return PatchAt(MidiLen_pos, b, 4);
}

// The delta time of an event at date; an event earlier than the last one follows it
// at once and dates the next ones.
int64_t DeltaTo(int32_t date) {
  if (OldMIDIfileTime < 0 || date < OldMIDIfileTime) OldMIDIfileTime = date;
  const int64_t delta = static_cast<int64_t>(date) - OldMIDIfileTime;
  OldMIDIfileTime = date;
  return delta;
}

int WriteDelta(int32_t date) { return WriteVarLen(DeltaTo(date), &MIDItracklength); }

int DataBytesOf(int status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

// The delta time and the message's count bytes (lowest first) in one write.
int WriteChannelMessage(int32_t date, uint32_t message, int count) {
  MIDIfileTrackEmpty = 0;
  const bool room = static_cast<int32_t>(sizeof out.bytes) - out.used >= 8;
  unsigned char own[8];
  unsigned char* b = room ? out.bytes + out.used : own;   // straight into the buffer when it has room
  int n = VarLen(DeltaTo(date), b);
  for (int i = 0; i < count; ++i) b[n++] = static_cast<unsigned char>(message >> (8 * i));
  MIDItracklength += n;
  if (!room) return Put(own, n, kCaseMessage);
  out.used += n;
  return OK;
}

int EndSysex() {
  inSysex = false;
  const unsigned char f0 = 0xF0, f7 = 0xF7;
  if (WriteDelta(sysexDate) != OK || Put(&f0, 1, kCaseMessage) != OK) return ABORT;
  MIDItracklength += 1;
  if (WriteVarLen(sysexLength + 1, &MIDItracklength) != OK) return ABORT;
  if (sysexLength > 0 && Put(*sysexBytes, sysexLength, kCaseMessage) != OK) return ABORT;
  if (Put(&f7, 1, kCaseMessage) != OK) return ABORT;
  MIDItracklength += sysexLength + 1;
  MIDIfileTrackEmpty = 0;
  sysexLength = 0;
  return OK;
}

void AppendSysex(int byte) {
  if (sysexLength + 2 >= kMaxVarLen) {
    inSysex = false;   // beyond what a length can say: the message is dropped
    return;
  }
  if (sysexBytes == nullptr) sysexBytes = GiveSpaceFor<unsigned char>(256);
  while (sysexBytes != nullptr && sysexLength >= HandleCount(sysexBytes)) {
    Hdl<unsigned char> grown = IncreaseSpace(sysexBytes);
    if (grown == nullptr) break;
    sysexBytes = grown;
  }
  if (sysexBytes == nullptr || sysexLength >= HandleCount(sysexBytes)) {
    inSysex = false;   // the memory layer told the user; the message is dropped
    return;
  }
  (*sysexBytes)[sysexLength++] = static_cast<unsigned char>(byte);
}

// What a status byte ends: a system exclusive is written, an incomplete message dropped.
int EndPendingMessage() {
  Midi_msg = 0;
  MIDIbytestate = 0;
  return inSysex ? EndSysex() : OK;
}

int TakeStatus(int32_t date, int byte) {
  if (EndPendingMessage() != OK) return ABORT;
  if (byte == 0xF0) {
    inSysex = true;
    sysexDate = date;
    sysexLength = 0;
    runningStatus = 0;
  } else if (byte >= 0xF0) {
    runningStatus = 0;   // system common bytes are not written, and their data bytes with them
  } else {
    Midi_msg = static_cast<uint32_t>(byte);
    MIDIbytestate = 1;
    messageDate = date;
    runningStatus = byte;
  }
  return OK;
}

int TakeData(int32_t date, int byte) {
  if (inSysex) {
    AppendSysex(byte);
    return OK;
  }
  if (MIDIbytestate == 0) {
    if (runningStatus == 0) {
      if (Beta) Alert1("Err. WriteMIDIbyte(). MIDIbytestate > 3 || MIDIbytestate < 1");
      return OK;
    }
    Midi_msg = static_cast<uint32_t>(runningStatus);
    MIDIbytestate = 1;
    messageDate = date;
  }
  Midi_msg |= static_cast<uint32_t>(byte) << (8 * MIDIbytestate);
  ++MIDIbytestate;
  const int status = static_cast<int>(Midi_msg & 0xFF);
  if (MIDIbytestate < 1 + DataBytesOf(status)) return OK;
  const uint32_t message = Midi_msg;
  const int count = MIDIbytestate;
  Midi_msg = 0;
  MIDIbytestate = 0;
  return WriteChannelMessage(messageDate, message, count);
}

// A message the writer itself puts into the file, apart from what is being sent.
int WriteOwnMessage(int32_t date, int status, int data1, int data2) {
  const uint32_t message = static_cast<uint32_t>(status) | static_cast<uint32_t>(data1 & 0x7F) << 8 |
                           static_cast<uint32_t>(data2 & 0x7F) << 16;
  return WriteChannelMessage(date, message, 1 + DataBytesOf(status));
}

int32_t LastDate() { return OldMIDIfileTime >= 0 ? OldMIDIfileTime : 0; }

// The proposed name of a new file: the project's, else "untitled".
void ProposedName(const char* name, FileNameBuffer& proposed) {
  if (name != nullptr && name[0] != '\0') {
    std::snprintf(proposed, sizeof proposed, "%s", name);
    return;
  }
  FileNameBuffer base;
  if (GetProjectBaseName(base) && base[0] != '\0') {
    std::snprintf(proposed, sizeof proposed, "%.*s.mid", kProposedBaseLength, base);
  } else {
    std::snprintf(proposed, sizeof proposed, "untitled.mid");
  }
}

int WriteHeader() {
  unsigned char head[sizeof header1 + 5];
  std::memcpy(head, header1, sizeof header1);
  head[sizeof header1] = static_cast<unsigned char>(MIDIfileType);
  head[sizeof header1 + 1] = 0;   // the track count, patched at close
  head[sizeof header1 + 2] = 1;
  BigEndian(static_cast<uint32_t>(Division()), head + sizeof header1 + 3, 2);
  if (Put(head, sizeof head, kCaseMessage) != OK) return ABORT;
  MIDIfileTrackNumber = 1;
  MIDIfileTrackEmpty = 0;
  if (OpenTrack(true) != OK) return ABORT;
  if (MIDIfileType != 0) {
    // The first track holds the meta events alone; the messages go to the next.
    if (CloseTrack() != OK || OpenTrack(false) != OK) return ABORT;
    MIDIfileTrackNumber = 2;
    MIDIfileTrackEmpty = 1;
  }
  // Written at once, so that a file that can't take its header is known now.
  return Flush(kCaseMessage);
}

}  // namespace

void InitMidiFileWriterGlobals() {
  MIDIfileOpened = 0;
  MIDIfileOn = 0;
  MIDIRefNum = -1;
  MIDIfileSpec = plat::FSSpec{};
  NSWInitReply(&MIDIfileReply);
  MIDIfileName[0] = '\0';
  MIDIfileTrackNumber = 0;
  MIDIfileTrackEmpty = 1;
  MIDItracklength = 0;
  MidiLen_pos = 0;
  OldMIDIfileTime = -1;
  for (int c = 0; c <= kMIDIchannels; ++c) {
    CurrentVolume[c] = -1;
    VolumeControl[c] = 7;
  }
  out.used = out.flushed = 0;
  trackStart = 0;
  bytesSeen = 0;
  ResetMessageState();
  sysexBytes = nullptr;   // start-up releases every block
}

int MakeMIDIFile(const char* name) {
  CloseMIDIFile();
  if (name != nullptr && name[0] != '\0' && CheckLeafFileName(name) != OK) return ABORT;
  ShowMessage(1, wMessage, "Create new MIDI file…"_mr);
  FileNameBuffer chosen;
  ProposedName(name, chosen);
  FileDialogReply& reply = MIDIfileReply;
  if (NewFile(-1, kMIDIfileTypeIndex, chosen, &reply) != 1) {
    ReleaseReply();
    ClearMessage();
    return ABORT;
  }
  int16_t refnum = -1;
  LastOSError = 0;
  if (CreateFile(-1, -1, kMIDIfileTypeIndex, chosen, &reply, &refnum) != OK) {
    std::string path = plat::SpecPath(reply.spec);
    TellFileFailure("Can't save", path.empty() ? macroman::ToUtf8(chosen) : path, LastOSError);
    ReleaseReply();
    ClearMessage();
    return ABORT;
  }
  MIDIRefNum = refnum;
  MIDIfileOpened = 1;
  MIDIfileSpec = reply.spec;
  std::snprintf(MIDIfileName, sizeof MIDIfileName, "%.*s", kMaxNameLength, chosen);
  ShowNameInDialog(MIDIfileName);
  char argument[kFileNameSize + 2];
  std::snprintf(argument, sizeof argument, "\"%s\"", MIDIfileName);
  if (ScriptLine.argtext != nullptr) MystrcpyStringToTable(ScriptLine.argtext, 0, argument);
  AppendScript(kRecordMakeMIDIfile);

  out.used = out.flushed = 0;
  if (WriteHeader() != OK || WriteMIDIorchestra() != OK) return ABORT;   // the failure is shown
  ResetVolumes();
  ClearMessage();
  return OK;
}

int CloseMIDIFile() {
  if (!MIDIfileOpened) return OK;
  if (EndPendingMessage() != OK || FadeOut() != OK || CloseTrack() != OK) return OK;
  unsigned char count[2];
  BigEndian(static_cast<uint32_t>(MIDIfileTrackNumber), count, 2);
  if (PatchAt(kTrackCountPos, count, 2) != OK || Flush(kCaseMessage) != OK) return OK;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Closed MIDI file ‘%s’"_mr, MIDIfileName);
  std::string path = plat::SpecPath(MIDIfileSpec);
  const int err = MyFSClose(-1, MIDIRefNum, &MIDIfileSpec);
  MIDIRefNum = -1;
  if (err != 0) {
    TellFileFailure("Can't save", path, err);
  } else {
    MIDIfileReply.saveCompleted = 1;
    ShowMessage(1, wMessage, line);
  }
  Forget();
  return OK;
}

int NewTrack() {
  if (!MIDIfileOpened) return OK;
  if (MIDIfileType != 2) {
    if (Beta) Alert1("Err.NewTrack(). This is not a type-2 file");
    return OK;
  }
  if (EndPendingMessage() != OK || FadeOut() != OK) return ABORT;
  // A track that nothing reached stays open for the next item.
  if (MIDIfileTrackEmpty) return OK;
  if (MIDIfileTrackNumber >= kMaxTracks) {
    // The header can't count another track: the next performance begins a new file.
    CloseMIDIFile();
    return OK;
  }
  if (CloseTrack() != OK || OpenTrack(true) != OK) return ABORT;
  ++MIDIfileTrackNumber;
  MIDIfileTrackEmpty = 1;
  return OK;
}

int WriteMIDIorchestra() {
  if (!NewOrchestra || !MIDIfileOn || !MIDIfileOpened) return OK;
  const int32_t date = LastDate();
  for (int ch = 1; ch <= kMIDIchannels; ++ch) {
    const int program = CurrentMIDIprogram[ch];
    if (program < 1 || program > 128) continue;
    NewOrchestra = 0;
    if (WriteOwnMessage(date, 0xC0 + ch - 1, program - 1, 0) != OK) return ABORT;
  }
  return OK;
}

int FadeOut() {
  if (!MIDIfileOpened) return OK;
  // A duration out of range is refused by the dialog; one that got here anyway is held
  // to the range rather than trusted.
  const float seconds = std::min(MIDIfadeOut, 100.f);
  if (!(seconds > 0.f) || SamplingRate < 1) return OK;
  const int32_t n = static_cast<int32_t>(seconds * static_cast<float>(SamplingRate));
  const int32_t t0 = LastDate();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t date = static_cast<int32_t>((1000LL * i) / SamplingRate) + t0;
    const float part = static_cast<float>(n - i) / static_cast<float>(n);
    for (int c = 1; c <= kMIDIchannels; ++c) {
      if (CurrentVolume[c] <= 0 || VolumeControl[c] < 0 || VolumeControl[c] > 127) continue;
      const int value = static_cast<int>(static_cast<float>(std::min(CurrentVolume[c], 127)) * part);
      if (WriteOwnMessage(date, 0xB0 + c - 1, VolumeControl[c], value) != OK) return ABORT;
    }
  }
  ResetVolumes();
  return OK;
}

int WriteMIDIbyte(int32_t date, int byte) {
  if (!MIDIfileOpened || (SoundOn && !MIDIfileOn)) return OK;
  if (byte < 0 || byte > 0xFF) return OK;
  if (++bytesSeen >= kBusyStride) {
    bytesSeen = 0;
    PleaseWait();
  }
  // Real-time bytes have no place in a file, and they interrupt no message.
  if (byte >= 0xF8) return OK;
  const int r = (byte & 0x80) != 0 ? TakeStatus(date, byte) : TakeData(date, byte);
  return r == OK ? OK : ABORT;
}

int GetMIDIfileName() {
  char name[kFieldSize] = "";
  if (FileSavePreferencesPtr != nullptr) GetField(FileSavePreferencesPtr, 0, -1, kNameField, name, nullptr, nullptr);
  if (TooLongFileName(name, FileSavePreferencesPtr, -1, kNameField)) return 0;
  if (std::strcmp(name, MIDIfileName) == 0) return 1;
  CloseMIDIFile();
  std::snprintf(MIDIfileName, sizeof MIDIfileName, "%.*s", kMaxNameLength, name);
  if (name[0] == '\0') return 1;
  const int r = MakeMIDIFile(name);
  return r == OK ? 5 : r;
}

int PrepareMIDIFile() {
  if (WriteMIDIorchestra() != OK) return ABORT;
  if (!MIDIfileOpened) {
    const int r = GetMIDIfileName();
    if (r == 1) return MakeMIDIFile(MIDIfileName);
    // 5: the file was made just now, for this performance.
    return r == 5 ? OK : r;
  }
  switch (FileSaveMode) {
    case 0:
      return OK;
    case 1: {
      char question[kMessageSize];
      std::snprintf(question, sizeof question, "Current MIDI file is ‘%s’. Change it"_mr, MIDIfileName);
      const int a = Answer(question, 'N');
      if (a == ABORT) return ABORT;
      if (a != YES) return OK;
      CloseMIDIFile();
      return MakeMIDIFile(nullptr);
    }
    default:
      CloseMIDIFile();
      return MakeMIDIFile(nullptr);
  }
}

int ResetMIDIfile() {
  if (!MIDIfileOpened) return OK;
  if (FileSaveMode == 2) return CloseMIDIFile();
  if (MIDIfileType == 2) {
    NewTrack();
    if (!SoundOn) Nbytes = 0;
  }
  return OK;
}
