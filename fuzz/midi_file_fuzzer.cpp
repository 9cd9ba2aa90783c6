// Reading a standard MIDI file from any bytes: the reader alone, whose every record
// is checked against what the survey promised (fuzz_midi_file, many inputs a second:
// one session for all), and with QM_FUZZ_IMPORT the whole import into the prototype of
// a small alphabet, its open dialog answered with the input's file, each input in a
// new project (fuzz_midi_import). The first byte of an input says which channel the
// reader forces (0 none); the rest is the file. The session's bounded heap makes the
// large files meet the shortage paths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/memory.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "fuzz/fuzz_session.h"
#include "grammar/alphabet.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/responder.h"
#include "soundobjects/midi_file_import.h"
#include "soundobjects/midi_file_reader.h"
#include "soundobjects/prototype_store.h"

namespace {

// The open dialog chooses the input's file.
fuzz::OpenResponder gResponder;

// What the reader gives must be what its survey counted: every record a byte, dated in
// date order within the 32-bit range, of a track that was read, each message headed
// by its status, and every channel message on the channel forced.
void CheckReader(const uint8_t* bytes, std::size_t n, int channel) {
  MIDIfileSurvey s;
  SurveyMIDIfile(bytes, n, &s);
  if (!s.Takeable()) {
    if (s.reason.empty() || s.grade == MIDIfileGrade::Complete || s.grade == MIDIfileGrade::Validated) std::abort();
    return;
  }
  Hdl<MIDIstream> tracks = nullptr;
  Hdl<MIDIcode> code = nullptr;
  int32_t count = 0;
  if (ReadMIDItracks(bytes, n, s, channel, &tracks) != OK) return;   // memory
  if (MergeMIDItracks(&tracks, &code, &count) != OK) return;
  if (count != s.Records() || (count > 0 && HandleCount(code) < count)) std::abort();
  int32_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    const MIDIcode& r = (*code)[i];
    if (r.time < last || r.byte < 0 || r.byte > 0xFF || r.sequence < 0 ||
        r.sequence >= static_cast<int32_t>(s.tracks.size()))
      std::abort();
    if (i == 0 && r.byte < 0x80) std::abort();
    if (channel > 0 && r.byte >= 0x80 && r.byte < 0xF0 && (r.byte & 0x0F) != channel - 1) std::abort();
    last = r.time;
  }
  MyDisposeHandle(&code);
}

}  // namespace

constexpr bool kImport = QM_FUZZ_IMPORT;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  plat::SetResponder(&gResponder);
  if (!kImport && !fuzz::NewProject()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (!kImport) {
    CheckReader(data + 1, size - 1, data[0] % 17);
    return 0;
  }
  const fuzz::Project project;
  if (!project.Started()) return 0;
  CheckReader(data + 1, size - 1, data[0] % 17);
  TEH[wAlphabet]->SetText("a b\r");
  if (CompileAlphabet() != OK || ResizeObjectSpace(1, Jvok + Jpatt, 0) != OK) return 0;
  iProto = 2;
  gResponder.path = fuzz::WriteFile("input.mid", data + 1, size - 1);
  fuzz::WithinBudget([] { ImportMIDIfile(2); });
  return 0;
}
