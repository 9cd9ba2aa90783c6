// Playing any bytes as `quelmor --midi-log log.txt --menu "Select all" --menu "Play
// selection" x.qmda` does, or producing an item from them and playing it as with a
// grammar. The first byte chooses: bit 0 the grammar road (else the data road), bit 1
// the MIDI file output, bit 2 the Csound score output, bit 3 real-time MIDI off. The
// rest is the document. The driver plays to one virtual destination on the virtual
// clock; each message sent must be a whole MIDI message, due no earlier than the
// clock's zero. The session's heap and time budget bound the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_session.h"
#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"

namespace {

// A message of the wrong shape, or one due before the clock's zero, is a finding.
void CheckSent(const plat::vmidi::SentMessage& m) {
  if (m.bytes.empty() || m.bytes[0] < 0x80) {
    std::fprintf(stderr, "play_fuzzer: a message without its status byte\n");
    std::abort();
  }
  const uint8_t status = m.bytes[0];
  if (status != 0xF0) {
    for (std::size_t i = 1; i < m.bytes.size(); ++i)
      if (m.bytes[i] >= 0x80) {
        std::fprintf(stderr, "play_fuzzer: a data byte %02X in a message of status %02X\n", m.bytes[i], status);
        std::abort();
      }
  }
  if (m.timeStamp < ClockZero) {
    std::fprintf(stderr, "play_fuzzer: a message due before the clock's zero\n");
    std::abort();
  }
}

void StartDriver() {
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  plat::vmidi::AddDestination("Quelmor MIDI log");
  plat::vmidi::SetSendObserver(CheckSent);
  InitCoreMidiDriver();
  SetDriver();
}

// The files a previous input's outputs wrote: a save dialog must not meet them.
void RemoveOutputs() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> outputs;
  for (const fs::directory_entry& e : fs::directory_iterator(fuzz::WorkPath(""), ec)) {
    const fs::path ext = e.path().extension();
    if (ext == ".mid" || ext == ".sco") outputs.push_back(e.path());
  }
  for (const fs::path& p : outputs) fs::remove(p, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::Project project;
  if (!project.Started()) return 0;
  const uint8_t how = data[0];
  RemoveOutputs();
  StartDriver();
  if (how & 2) fuzz::Choose("Write MIDI file");
  if (how & 4) fuzz::Choose("Write Csound score");
  if (how & 8) fuzz::Choose("Real-time MIDI");
  if (how & 1) {
    fuzz::WriteFile("-gr.x", data + 1, size - 1);
    fuzz::Open({"-gr.x"});
    fuzz::Choose("Produce items");
  } else {
    fuzz::WriteFile("x.qmda", data + 1, size - 1);
    fuzz::Open({"x.qmda"});
    fuzz::Choose("Select all");
  }
  fuzz::Choose("Play selection");
  // The open outputs are closed as switching them off closes them.
  if (how & 2) fuzz::Choose("Write MIDI file");
  if (how & 4) fuzz::Choose("Write Csound score");
  plat::vmidi::SetSendObserver(nullptr);
  return 0;
}
