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
#include "soundobjects/midi_file_encoder.h"

int MIDIfileOpened;
int MIDIfileOn;
int CurrentVolume[kMIDIchannels + 1];
char MIDIfileName[kFileNameSize];
int16_t MIDIRefNum = -1;
plat::FSSpec MIDIfileSpec;
FileDialogReply MIDIfileReply;

namespace {

constexpr int kMIDIfileTypeIndex = 11;   // file-type index of standard MIDI files
constexpr int kRecordMakeMIDIfile = 181;  // the script instruction that names a new file
constexpr int kNameField = 9;            // of the File save preferences dialog
constexpr int kMaxNameLength = 31;
constexpr int kProposedBaseLength = 27;  // the project's name in a proposed file name
constexpr int32_t kMaxTracks = 65535;    // what the header's two bytes can count
constexpr int kBusyStride = 256;         // bytes per frame of the busy cursor

// Case numbers of the failed writes, as TellError reports them.
constexpr int kCaseVarLen = 74, kCaseMessage = 73, kCaseLength = 69, kCaseTruncate = 80;

// The open file as the encoder's sink: what it takes is written at the end of the
// file; a failure is kept for the writer to tell.
class FileSink : public MIDIfileSink {
 public:
  ReturnCode Append(const unsigned char* bytes, int32_t n, MIDIfilePart part) override {
    int32_t count = n;
    return Done(plat::FSWrite(MIDIRefNum, &count, bytes), CaseOf(part));
  }
  ReturnCode Overwrite(int32_t pos, const unsigned char* bytes, int32_t n) override {
    int err = plat::SetFPos(MIDIRefNum, plat::fsFromStart, pos);
    int32_t count = n;
    if (err == 0) err = plat::FSWrite(MIDIRefNum, &count, bytes);
    if (err == 0) err = plat::SetFPos(MIDIRefNum, plat::fsFromLEOF, 0);
    return Done(err, kCaseLength);
  }
  ReturnCode Cut(int32_t pos) override {
    int err = plat::SetEOF(MIDIRefNum, pos);
    if (err == 0) err = plat::SetFPos(MIDIRefNum, plat::fsFromLEOF, 0);
    return Done(err, kCaseTruncate);
  }

  int err = 0;          // the host's code of the write that failed, 0 none
  int caseNumber = 0;   // what it wrote

 private:
  static int CaseOf(MIDIfilePart part) {
    switch (part) {
      case MIDIfilePart::Delta: return kCaseVarLen;
      case MIDIfilePart::Length: return kCaseLength;
      case MIDIfilePart::Cut: return kCaseTruncate;
      case MIDIfilePart::Message: break;
    }
    return kCaseMessage;
  }
  ReturnCode Done(int code, int what) {
    if (code == 0) return OK;
    err = code;
    caseNumber = what;
    return ABORT;
  }
};

FileSink sink;
MIDIfileEncoder encoder;
int32_t bytesSeen;       // for the busy cursor

void ReleaseReply() {
  NSWCleanupReply(&MIDIfileReply);
  NSWInitReply(&MIDIfileReply);
}

void ShowNameInDialog(const char* name) {
  if (FileSavePreferencesPtr != nullptr) plat::SetDialogItemText(FileSavePreferencesPtr, kNameField, name);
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
  encoder.Reset();
}

// A write failed: the reason is told, and the new file deleted, so that nothing is
// left under the chosen name, which keeps what it held before. ABORT.
ReturnCode Failed() {
  const int err = sink.err;
  sink.err = 0;
  TellError(sink.caseNumber, err);
  if (!MIDIfileOpened) return ABORT;
  std::string path = plat::SpecPath(MIDIfileSpec);
  if (path.empty()) path = macroman::ToUtf8(MIDIfileSpec.name);
  TellFileFailure("Can't save", path, err);
  AbandonSave(-1, &MIDIRefNum);
  Forget();
  return ABORT;
}

// What the encoder answered, once a failure of the file is told.
ReturnCode Checked(ReturnCode r) { return r == ABORT ? Failed() : r; }

int32_t Division() { return MIDIfileDivision(Pclock, Qclock); }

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

}  // namespace

void InitMidiFileWriterGlobals() {
  MIDIfileOpened = 0;
  MIDIfileOn = 0;
  MIDIRefNum = -1;
  MIDIfileSpec = plat::FSSpec{};
  NSWInitReply(&MIDIfileReply);
  MIDIfileName[0] = '\0';
  for (int c = 0; c <= kMIDIchannels; ++c) {
    CurrentVolume[c] = -1;
    VolumeControl[c] = 7;
  }
  bytesSeen = 0;
  sink.err = 0;
  encoder.Restart();   // start-up releases every block
}

ReturnCode MakeMIDIFile(const char* name) {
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

  if (Checked(encoder.Begin(&sink, MIDIfileType, Division())) != OK || WriteMIDIorchestra() != OK)
    return ABORT;   // the failure is shown
  ResetVolumes();
  ClearMessage();
  return OK;
}

ReturnCode CloseMIDIFile() {
  if (!MIDIfileOpened) return OK;
  if (Checked(encoder.EndPendingMessage()) != OK || FadeOut() != OK || Checked(encoder.Finish()) != OK) return OK;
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

ReturnCode NewTrack() {
  if (!MIDIfileOpened) return OK;
  if (MIDIfileType != 2) {
    if (Beta) Alert1("Err.NewTrack(). This is not a type-2 file");
    return OK;
  }
  if (Checked(encoder.EndPendingMessage()) != OK || FadeOut() != OK) return ABORT;
  // A track that nothing reached stays open for the next item.
  if (encoder.TrackEmpty()) return OK;
  if (encoder.Tracks() >= kMaxTracks) {
    // The header can't count another track: the next performance begins a new file.
    CloseMIDIFile();
    return OK;
  }
  if (Checked(encoder.NextTrack(Division())) != OK) return ABORT;
  ResetVolumes();
  return OK;
}

ReturnCode WriteMIDIorchestra() {
  if (!NewOrchestra || !MIDIfileOn || !MIDIfileOpened) return OK;
  const int32_t date = encoder.LastDate();
  for (int ch = 1; ch <= kMIDIchannels; ++ch) {
    const int program = CurrentMIDIprogram[ch];
    if (program < 1 || program > 128) continue;
    NewOrchestra = 0;
    if (Checked(encoder.WriteMessage(date, 0xC0 + ch - 1, program - 1, 0)) != OK) return ABORT;
  }
  return OK;
}

ReturnCode FadeOut() {
  if (!MIDIfileOpened) return OK;
  // A duration out of range is refused by the dialog; one that got here anyway is held
  // to the range rather than trusted.
  const float seconds = std::min(MIDIfadeOut, 100.f);
  if (!(seconds > 0.f) || SamplingRate < 1) return OK;
  const int32_t n = static_cast<int32_t>(seconds * static_cast<float>(SamplingRate));
  // From the end of the item performed last, told by the performance, else from the
  // last message.
  const int32_t t0 = encoder.LastDate();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t date = static_cast<int32_t>((1000LL * i) / SamplingRate) + t0;
    const float part = static_cast<float>(n - i) / static_cast<float>(n);
    for (int c = 1; c <= kMIDIchannels; ++c) {
      if (CurrentVolume[c] <= 0 || VolumeControl[c] < 0 || VolumeControl[c] > 127) continue;
      const int value = static_cast<int>(static_cast<float>(std::min(CurrentVolume[c], 127)) * part);
      if (Checked(encoder.WriteMessage(date, 0xB0 + c - 1, VolumeControl[c], value)) != OK) return ABORT;
    }
  }
  ResetVolumes();
  return OK;
}

ReturnCode WriteMIDIbyte(int32_t date, int byte) {
  if (!MIDIfileOpened || (SoundOn && !MIDIfileOn)) return OK;
  if (byte < 0 || byte > 0xFF) return OK;
  if (++bytesSeen >= kBusyStride) {
    bytesSeen = 0;
    PleaseWait();
  }
  const ReturnCode r = encoder.TakeByte(date, byte);
  if (r == OK) return OK;
  if (r == NO) {
    if (Beta) Alert1("Err. WriteMIDIbyte(). MIDIbytestate > 3 || MIDIbytestate < 1");
    return OK;
  }
  return Failed();
}

void StartMIDIfileItem(int32_t origin) {
  if (MIDIfileOpened && MIDIfileOn) encoder.StartItem(origin);
}

void EndMIDIfileItem(int32_t end) {
  if (MIDIfileOpened && MIDIfileOn) encoder.EndItem(end);
}

ReturnCode GetMIDIfileName() {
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

ReturnCode PrepareMIDIFile() {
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

ReturnCode ResetMIDIfile() {
  if (!MIDIfileOpened) return OK;
  if (FileSaveMode == 2) return CloseMIDIFile();
  if (MIDIfileType == 2) {
    NewTrack();
    if (!SoundOn) Nbytes = 0;
  }
  return OK;
}
