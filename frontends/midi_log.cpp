#include "frontends/midi_log.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"

namespace {

std::unique_ptr<std::ofstream> gLog;

void WriteLine(const plat::vmidi::SentMessage& m) {
  // The date the message is due, from the driver clock's zero in force when it was sent.
  const int64_t ms = (static_cast<int64_t>(m.timeStamp) - static_cast<int64_t>(ClockZero)) / 1000000;
  char head[32];
  std::snprintf(head, sizeof head, "%lld:", static_cast<long long>(ms));
  *gLog << head;
  for (uint8_t b : m.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    *gLog << hex;
  }
  *gLog << '\n';
}

}  // namespace

bool StartMidiLog(const std::string& path, std::string* error) {
  gLog = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*gLog) {
    *error = "can't write the MIDI log '" + path + "'";
    gLog.reset();
    return false;
  }
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  plat::vmidi::AddDestination("Quelmor MIDI log");
  plat::vmidi::SetSendObserver(WriteLine);
  InitCoreMidiDriver();
  SetDriver();
  return true;
}

bool FinishMidiLog() {
  if (gLog == nullptr) return true;
  plat::vmidi::SetSendObserver(nullptr);
  gLog->flush();
  const bool ok = static_cast<bool>(*gLog);
  gLog.reset();
  return ok;
}
