#include "frontends/midi_log.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

#include "frontends/midi_in_log.h"
#include "frontends/same_file.h"
#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"

namespace {

std::unique_ptr<std::ofstream> gLog;
std::string gKept;                 // the lines sent before the file is opened
std::optional<uint64_t> gZero;     // host ns at which the run's clock reads 0
bool gLogging = false;

void WriteLine(plat::MIDIEndpointRef, const plat::MIDIPacket& m) {
  // One clock for the run: the driver clock's zero in force at the first message.
  if (!gZero) gZero = ClockZero;
  // A stamp of 0 is due now.
  const uint64_t due = m.timeStamp != 0 ? m.timeStamp : plat::HostTimeNanos();
  // To the nearest millisecond: on the real clock a zero falls anywhere within one.
  const int64_t ms = due > *gZero ? static_cast<int64_t>((due - *gZero + 500000) / 1000000) : 0;
  char head[32];
  std::snprintf(head, sizeof head, "%lld:", static_cast<long long>(ms));
  std::string line = head;
  for (uint16_t i = 0; i < m.length; ++i) {
    const uint8_t b = m.data[i];
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  line += '\n';
  if (gLog != nullptr) *gLog << line;
  else gKept += line;
}

}  // namespace

void StartMidiLog(bool toRealMidi, bool withInput) {
  gLogging = true;
  gKept.clear();
  gZero.reset();
  plat::SetMIDISendObserver(WriteLine);
  if (toRealMidi) return;   // the driver starts with the session, on its back end
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  plat::vmidi::AddDestination("Quelmor MIDI log");
  if (withInput) AddMidiInLogSource();
  InitCoreMidiDriver();
  SetDriver();
  // Input and output are dated on one clock: the driver clock as it first started.
  if (withInput) gZero = ClockZero;
}

uint64_t MidiLogZero() { return gZero ? *gZero : ClockZero; }

bool OpenMidiLogFile(const std::string& path, const std::vector<std::string>& documents, bool* isDocument,
                     std::string* error) {
  *isDocument = false;
  for (const std::string& d : documents) {
    if (!SameFile(path, d)) continue;
    *isDocument = true;
    *error = "the MIDI log '" + path + "' is the document '" + d + "' of this run, which the log would replace";
    return false;
  }
  gLog = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*gLog) {
    *error = "can't write the MIDI log '" + path + "'";
    gLog.reset();
    return false;
  }
  *gLog << gKept;
  gKept.clear();
  return true;
}

bool FinishMidiLog() {
  if (!gLogging) return true;
  gLogging = false;
  plat::SetMIDISendObserver(nullptr);
  gKept.clear();
  if (gLog == nullptr) return true;
  gLog->flush();
  const bool ok = static_cast<bool>(*gLog);
  gLog.reset();
  return ok;
}
