#pragma once
// A fixture for tests that start the MIDI driver on the virtual back end: the driver's
// client is disposed of and the virtual endpoints cleared after each test.

#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "tests/support/qm_test.h"

class VirtualDriverTest : public QmTest {
 protected:
  void TearDown() override {
    if (CMClient != 0) plat::MIDIClientDispose(CMClient);
    CMClient = 0;
    plat::vmidi::Reset();
    QmTest::TearDown();
  }

  // The driver started on the virtual back end, with no endpoint there.
  static void StartDriver() {
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    ASSERT_EQ(InitCoreMidiDriver(), 0);
  }
};
