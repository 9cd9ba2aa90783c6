#pragma once
// The fixture of the MIDI tests: start-up defaults, the virtual back end with no
// endpoint, and helpers to start the driver and read what it told and sent.

#include <string>
#include <vector>

#include "core/messages.h"
#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "tests/support/qm_test.h"

class MidiTest : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    mark_ = Jmessage;
  }
  void TearDown() override {
    if (CMClient != 0) plat::MIDIClientDispose(CMClient);
    CMClient = 0;
    plat::vmidi::Reset();
    QmTest::TearDown();
  }

  // Start-up's two driver calls.
  void StartDriver() {
    mark_ = Jmessage;
    ASSERT_EQ(InitCoreMidiDriver(), 0);
    ASSERT_EQ(SetDriver(), 1);
  }

  // The Message window's history since the last mark, oldest first, as UTF-8.
  std::vector<std::string> MessagesSinceMark() {
    std::vector<std::string> out;
    for (int i = mark_; i != Jmessage;) {
      i = (i + 1) % kMessageHistory;
      out.push_back(U8(*(*p_MessageMem)[i]));
    }
    mark_ = Jmessage;
    return out;
  }

  // What was sent, each message as "MS: HEX" from the driver clock's zero.
  static std::vector<std::string> SentLines() {
    std::vector<std::string> out;
    for (const plat::vmidi::SentMessage& m : plat::vmidi::Sent()) {
      std::string line = std::to_string((static_cast<int64_t>(m.timeStamp) - static_cast<int64_t>(ClockZero)) / 1000000) + ":";
      for (uint8_t b : m.bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
      }
      out.push_back(line);
    }
    return out;
  }

  int mark_ = 0;
};
