#include "soundobjects/midi_file_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "soundobjects/midi_file_reader.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"
#include "soundobjects/stream_paste.h"

namespace {

constexpr int kMIDIfileTypeIndex = 11;   // file-type index of standard MIDI files
constexpr int kAnyFileTypeIndex = 0;
constexpr int kCaseOpening = 75;         // of TellError
constexpr int kMIDIsequenceBox = 3;      // of the front page
constexpr double kBeatLimit = 2147483647.;

// How much of the file was read, whether it was taken or not.
void TellBytesRead(const MIDIfileSurvey& s) {
  char info[kMessageSize];
  std::snprintf(info, sizeof info, "%ld bytes have been read on %ld track(s)", static_cast<long>(s.bytesRead),
                static_cast<long>(s.tracks.size()));
  FlashInfo(info);
}

// The reading failed: where and why in the Message window, then the alert; the
// command fails with the same words. 0.
ReturnCode Failed(const MIDIfileSurvey& s) {
  char line[kMessageSize + 64];
  if (s.errorTrack >= 0)
    std::snprintf(line, sizeof line, "Error on byte #%ld, track %ld. %s", static_cast<long>(s.errorByte),
                  static_cast<long>(s.errorTrack), s.reason.c_str());
  else
    std::snprintf(line, sizeof line, "Error on byte #%ld. %s", static_cast<long>(s.errorByte), s.reason.c_str());
  ShowMessage(1, wMessage, line);
  Alert1("This file is incomplete or in a format that QM2 can't read");
  TellBytesRead(s);
  TellFailure(line);
  return 0;
}

// "Preserve channel information", then the channel every message is forced to:
// *channel 0 keeps them. OK, or ABORT when cancelled.
ReturnCode ChooseChannel(int* preserve, int* channel) {
  for (;;) {
    const int r = Answer("Preserve channel information", 'Y');
    if (r == ABORT) return ABORT;
    if (r == YES) {
      *preserve = 1;
      *channel = 0;
      return OK;
    }
    for (;;) {
      char text[256] = "";
      if (AnswerWith("Force to channel…"_mr, "1", text) != OK) break;   // dismissed: asked again whether to keep them
      char* end = nullptr;
      const long c = std::strtol(text, &end, 10);
      if (end != text && c >= 1 && c <= 16) {
        *channel = static_cast<int>(c);
        return OK;
      }
      char alert[kMessageSize];
      std::snprintf(alert, sizeof alert, "Channel range 1..16\rCan't accept ‘%ld’"_mr, end != text ? c : 0L);
      Alert1(alert);
    }
  }
}

// The user may stop a long reading by holding the mouse down. true: go on.
bool GoOn() {
  PleaseWait();
  if (!MyButton(2)) return true;
  return Answer("Continue reading MIDI file", 'Y') == YES;
}

// Stream's beat: the current metronome, unless the file's tempo says another.
void SetStreamBeat(const MIDIfileSurvey& s) {
  Stream.pclock = static_cast<int32_t>(std::clamp(std::trunc(Pclock), 0., kBeatLimit));
  Stream.qclock = static_cast<int32_t>(std::clamp(std::trunc(Qclock), 0., kBeatLimit));
  double p = 0., q = 0.;
  if (s.tempo > 0 && Simplify(kBeatLimit, s.tempo, 1000000., &p, &q) == 1 && !(p == 1. && q == 1.)) {
    Stream.pclock = static_cast<int32_t>(p);
    Stream.qclock = static_cast<int32_t>(q);
  }
}

void EmptyStream() {
  MyDisposeHandle(&Stream.code);
  Stream.i = Stream.imax = Stream.cycle = 0;
  Stream.cyclic = 0;
}

}  // namespace

ReturnCode ReadMIDIbytes(const unsigned char* bytes, std::size_t n, int* preserve) {
  *preserve = 0;
  ShowMessage(1, wMessage, "Loading MIDI file…"_mr);
  MIDIfileSurvey s;
  SurveyMIDIfile(bytes, n, &s);
  if (!s.Takeable()) return Failed(s);
  if (s.format == 2 && s.tracksInHeader > kMaxType2Tracks) {
    char alert[kMessageSize];
    std::snprintf(alert, sizeof alert, "This type-2 MIDI file contains %ld items. QM2 will read only the first one",
                  static_cast<long>(s.tracksInHeader - 1));
    Alert1(alert);
  }
  if (Beta) {
    if (s.tempoFound) {
      std::snprintf(Message, sizeof Message, "Found tempo signature in track #%ld\r", static_cast<long>(s.tempoTrack));
      Print(wTrace, Message);
    }
    // Each such byte in the Trace window, the first also as an alert.
    for (std::size_t k = 0; k < s.unknownBytes.size(); ++k) {
      std::snprintf(Message, sizeof Message, "Err. ReadMIDIfile(). Unknown byte %ld", static_cast<long>(s.unknownBytes[k]));
      Println(wTrace, Message);
      if (k == 0) Alert1(Message);
    }
  }
  if (!GoOn()) return 0;
  int channel = 0;
  if (s.otherChannels && ChooseChannel(preserve, &channel) != OK) return ABORT;
  if (!GoOn()) return 0;
  Hdl<MIDIstream> tracks = nullptr;
  if (ReadMIDItracks(bytes, n, s, channel, &tracks) != OK) {
    s.errorTrack = -1;
    s.reason = "Out of memory…"_mr;
    return Failed(s);
  }
  if (!GoOn()) {
    ReleaseMIDItracks(&tracks);
    return 0;
  }
  Hdl<MIDIcode> code = nullptr;
  int32_t count = 0;
  if (MergeMIDItracks(&tracks, &code, &count) != OK) {
    // The memory layer has told the shortage; the reading fails without another word.
    s.errorTrack = -1;
    s.reason.clear();
    return Failed(s);
  }
  EmptyStream();
  Stream.code = code;
  Stream.imax = count;
  SetStreamBeat(s);
  Stream.tempo = s.tempo;
  for (const std::string& note : s.notes) ShowMessage(1, wMessage, note.c_str());
  if (s.notes.empty()) ClearMessage();
  TellBytesRead(s);
  if (s.ignoredTempi > 0) Alert1("This MIDI file contains changes of tempo that were ignored by this import procedure");
  return OK;
}

ReturnCode ReadMIDIfile(int* preserve) {
  *preserve = 0;
  const int others = Answer("Show files other than 'Midi' type", 'N');
  if (others == ABORT) return 0;
  LastAction = 0;
  ShowMessage(1, wMessage, "Locate MIDI file…"_mr);
  FileNameBuffer name = "";
  plat::FSSpec spec;
  if (OldFile(-1, others == YES ? kAnyFileTypeIndex : kMIDIfileTypeIndex, name, &spec, "MIDI file") != 1) {
    HideMessageWindow();
    return ABORT;
  }
  int16_t refnum = -1;
  int err = MyOpen(&spec, plat::fsRdPerm, &refnum);
  int32_t size = 0;
  if (err == 0) err = plat::GetEOF(refnum, &size);
  if (err != 0) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Unexpected error opening ‘%s’"_mr, name);
    ShowMessage(1, wMessage, line);
    TellError(kCaseOpening, err);
    TellFileFailure("Can't open", plat::SpecPath(spec), err);
    if (refnum != -1) CloseMe(&refnum);
    return 0;
  }
  // The whole file at once: its size is the system's, not one the file tells.
  Hdl<unsigned char> bytes = GiveSpaceFor<unsigned char>(std::max<int32_t>(size, 1));
  if (bytes == nullptr) {
    CloseMe(&refnum);
    return ABORT;
  }
  int32_t count = size;
  err = size > 0 ? plat::FSRead(refnum, &count, *bytes) : 0;
  CloseMe(&refnum);
  if (err != 0 && err != plat::eofErr) {
    MyDisposeHandle(&bytes);
    TellError(kCaseOpening, err);
    TellFileFailure("Can't open", plat::SpecPath(spec), err);
    return 0;
  }
  const ReturnCode r = ReadMIDIbytes(*bytes, static_cast<std::size_t>(std::max<int32_t>(count, 0)), preserve);
  MyDisposeHandle(&bytes);
  return r;
}

ReturnCode ImportMIDIfile(int32_t j) {
  if (!IsTerminalPrototype(j)) return 0;
  CloseMIDIFile();
  // The file is read whole before anything of the prototype changes, so that a file
  // refused or a dialog cancelled leaves it as it was.
  int preserve = 0;
  if (ReadMIDIfile(&preserve) != OK) return 5;
  // The old code is set aside until the paste has succeeded, so that a paste that runs
  // out of memory gives it back.
  Hdl<MIDIcode> old = (*pp_MIDIcode)[j];
  const int32_t oldSize = (*p_MIDIsize)[j], oldTref = (*p_Tref)[j];
  (*pp_MIDIcode)[j] = nullptr;
  (*p_MIDIsize)[j] = 0;
  if (Stream.qclock > 0) (*p_Tref)[j] = static_cast<int32_t>(std::trunc(1000. * Stream.pclock / Stream.qclock));
  const ReturnCode r = PasteStreamToPrototype(j);
  EmptyStream();
  if (r == ABORT) {
    MyDisposeHandle(&(*pp_MIDIcode)[j]);
    (*pp_MIDIcode)[j] = old;
    (*p_MIDIsize)[j] = oldSize;
    (*p_Tref)[j] = oldTref;
    return r;
  }
  MyDisposeHandle(&old);
  if (preserve) (*p_DefaultChannel)[j] = -1;
  ChangedProtoType(j);
  if (j == iProto && ((*p_Type)[j] & kMIDISequenceKind) == 0) {
    (*p_Type)[j] = static_cast<int8_t>((*p_Type)[j] | kMIDISequenceKind);
    SwitchOnOff(nullptr, wPrototypes, kMIDIsequenceBox, 1);
  }
  return r;
}
