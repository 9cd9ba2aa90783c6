// The real back ends: a three-note item played through JACK MIDI to a capture client
// of the test's own, notes from a JACK source of its own received, and the ALSA
// sequencer opened. Each test skips, saying why, where its MIDI system is absent (CI
// starts a dummy JACK server: tools/jack-dummy.sh).

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/interaction_tables.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/k_parameters.h"
#include "midi/interaction.h"
#include "midi/midi_listener.h"
#include "midi/endpoint_lists.h"
#include "midi/endpoint_settings.h"
#include "midi/input_queue.h"
#include "midi/midi_output.h"
#include "midi/sync_capture.h"
#include "platform/clock.h"
#include "tests/midi/midi_fixture.h"
#include "tests/support/midi_capture.h"
#include "timing/performance.h"

namespace {

class RealBackends : public MidiTest {
 protected:
  void TearDown() override {
    MidiTest::TearDown();
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::UseVirtualClock();
  }
};

#if defined(QM_HAVE_JACK)

// The driver signed into JACK on the real clock, with the source as its only input.
void ListenTo(const JackSource& source) {
  plat::UseRealClock();
  plat::SelectMidiBackend(plat::MidiBackendKind::Jack);
  ASSERT_EQ(InitCoreMidiDriver(), 0);
  const int32_t k = FindListEntryByName(CMInputListData, source.PortName().c_str());
  ASSERT_GE(k, 0);
  MarkAllNotSelected(CMInputListData);
  (*(*CMInputListData)->entries)[k].selected = 1;
  ASSERT_EQ(UpdateCMSettingsListBoxes(0), 1);
}

TEST_F(RealBackends, AThreeNoteItemIsCapturedThroughJack) {
  std::unique_ptr<MidiCapture> capture =
      OpenMidiCapture(plat::MidiBackendKind::Jack, "qm-capture-" + std::to_string(::getpid()), 64);
  if (capture == nullptr) GTEST_SKIP() << "no JACK server runs (tools/jack-dummy.sh start runs a dummy one)";
  plat::UseRealClock();
  plat::SelectMidiBackend(plat::MidiBackendKind::Jack);
  ASSERT_EQ(InitCoreMidiDriver(), 0);
  EXPECT_EQ(plat::CurrentMidiBackend(), plat::MidiBackendKind::Jack);
  // Start-up chose our own ports, whose connections are the patchbay's.
  EXPECT_EQ(CountSelectedEntries(CMOutputListData), 1);
  EXPECT_EQ((*CMActiveDestinations)[0], plat::MIDIGetPatchbayDestination());
  EXPECT_EQ((*CMActiveSources)[0], plat::MIDIGetPatchbaySource());
  // Play to the capture client only.
  const int32_t k = FindListEntryByName(CMOutputListData, capture->PortName().c_str());
  ASSERT_GE(k, 0);
  ASSERT_EQ(ChooseOnlyDestination(k), 1);
  ASSERT_EQ(SetDriver(), 1);

  // As a player dates them: Tcurr in driver units, the send date in ms, sent ahead.
  struct Note {
    int32_t on, off;
    int key;
  } item[] = {{10, 25, 60}, {30, 45, 64}, {50, 70, 67}};
  struct Due {
    int32_t ms;
    uint8_t bytes[3];
  };
  std::vector<Due> due;
  int last = 0;
  for (const Note& n : item) {
    for (auto [t, vel] : {std::pair{n.on, 64}, std::pair{n.off, 0}}) {
      MIDIEvent e{t, kThreeByteEvent, 0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(vel)};
      ASSERT_EQ(SendToDriver(t * Time_res, 0, &last, &e), 1);
      due.push_back({t * Time_res, {0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(vel)}});
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.ms < b.ms; });
  Tcurr = 80;
  ASSERT_EQ(WaitForEmptyBuffer(), 1);
  plat::WaitMicroseconds(50000);   // a few more cycles for the last one to reach the capture

  const auto got = capture->Events();
  ASSERT_EQ(got.size(), due.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].size, 3u);
    EXPECT_EQ(std::memcmp(got[i].bytes, due[i].bytes, 3), 0) << i;
    const double lateMs = (static_cast<double>(got[i].host) - static_cast<double>(ClockZero)) / 1e6 - due[i].ms;
    EXPECT_LE(std::abs(lateMs), 2.0) << "message " << i << " due at " << due[i].ms << " ms";
  }
}

// Input through JACK: the process thread hands it over through its ring, and the main
// thread finds it in the input queue with its time of reception.
TEST_F(RealBackends, NotesFromAJackSourceReachTheInputQueue) {
  JackSource source;
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Jack) ||
      !source.Open("qm-source-" + std::to_string(::getpid())))
    GTEST_SKIP() << "no JACK server runs (tools/jack-dummy.sh start runs a dummy one)";
  ASSERT_NO_FATAL_FAILURE(ListenTo(source));
  ASSERT_EQ(CoreMidiInputOn, 1);
  ASSERT_EQ(SetDriver(), 1);
  // The connection takes effect from a later cycle: the messages go once it is there.
  plat::WaitMicroseconds(50000);
  const uint64_t before = plat::RealHostTimeNanos();
  ASSERT_TRUE(source.Send({{0x90, 60, 64}, {0xB0, 7, 90}, {0x90, 60, 0}}));
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> times;
  MIDIEvent e{};
  for (int polls = 0; bytes.size() < 9 && polls < 2000; ++polls) {
    if (GetNextMIDIevent(&e, 0, 0) == 1) {
      bytes.push_back(e.data2);
      times.push_back(static_cast<uint32_t>(e.time));
    } else {
      plat::WaitMicroseconds(1000);
    }
  }
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x90, 60, 64, 0xB0, 7, 90, 0x90, 60, 0}));
  ASSERT_FALSE(times.empty());
  // Stamped with the time of the cycle they came in, which may have begun up to a
  // period (5.3 ms here) before the source was told to send them.
  const int64_t after = static_cast<int64_t>(plat::RealHostTimeNanos() / 1000000);
  EXPECT_GE(static_cast<int64_t>(times.front()), static_cast<int64_t>(before / 1000000) - 10);
  EXPECT_LE(static_cast<int64_t>(times.back()), after + 1);
}

// A key played on a JACK source steers the program through the listener: the key bound
// to K1 sets it by its velocity, the start-play key answers the performance's wait.
TEST_F(RealBackends, KeysFromAJackSourceSteerThroughTheListener) {
  JackSource source;
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Jack) ||
      !source.Open("qm-keys-" + std::to_string(::getpid())))
    GTEST_SKIP() << "no JACK server runs (tools/jack-dummy.sh start runs a dummy one)";
  ASSERT_NO_FATAL_FAILURE(ListenTo(source));
  ASSERT_EQ(SetDriver(), 1);
  TEH[wInteraction]->SetText("IN Start play C4 channel 1\rIN Parameter key K1  D4 channel 1\r");
  ASSERT_EQ(CompileInteraction(), OK);
  Interactive = 1;
  RunningStatus = 0;
  plat::WaitMicroseconds(50000);
  ASSERT_TRUE(source.Send({{0x90, 62, 77}, {0x90, 60, 64}}));
  std::vector<int> heard;
  for (int polls = 0; heard.size() < 2 && polls < 2000; ++polls) {
    const int r = ListenMIDI(0, 0, 0);
    if (r != OK || ParamValue[1] == 77) heard.push_back(r);
    if (ParamValue[1] == 77) ParamValue[1] = 0;
    if (heard.empty() || r == OK) plat::WaitMicroseconds(1000);
  }
  EXPECT_EQ(heard, (std::vector<int>{OK, QUICK}));
  EXPECT_EQ(SynchroSignal, 1);
}

// The note a recorded script waits for, played on a JACK source: the NoteOn of a
// velocity above 0 after a release ends the wait with its key and channel.
TEST_F(RealBackends, TheSynchronisationNoteComesFromAJackSource) {
  JackSource source;
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Jack) ||
      !source.Open("qm-sync-" + std::to_string(::getpid())))
    GTEST_SKIP() << "no JACK server runs (tools/jack-dummy.sh start runs a dummy one)";
  ASSERT_NO_FATAL_FAILURE(ListenTo(source));
  ASSERT_EQ(SetDriver(), 1);
  plat::WaitMicroseconds(50000);
  ASSERT_TRUE(source.Send({{0x83, 64, 0}, {0x93, 64, 70}}));
  // The wait on the real clock ends only by what comes: it starts once that is queued.
  for (int polls = 0; polls < 2000 && QueueEmpty; ++polls) {
    plat::WaitMicroseconds(1000);
    plat::DeliverMIDIInput();
  }
  ASSERT_FALSE(QueueEmpty);
  plat::WaitMicroseconds(20000);   // both messages, which may come a cycle apart
  SyncEvent got;
  ASSERT_TRUE(WaitForNoteOrKey("Waiting", &got));
  EXPECT_EQ(got.key, 64);
  EXPECT_EQ(got.channel, 4);
}

#else

TEST_F(RealBackends, AThreeNoteItemIsCapturedThroughJack) { GTEST_SKIP() << "built without JACK"; }

#endif

TEST_F(RealBackends, TheAlsaSequencerOpensWhenThereIsOne) {
  if (!plat::MidiBackendBuilt(plat::MidiBackendKind::Alsa)) GTEST_SKIP() << "built without ALSA";
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Alsa))
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq)";
  plat::UseRealClock();
  plat::SelectMidiBackend(plat::MidiBackendKind::Alsa);
  EXPECT_EQ(InitCoreMidiDriver(), 0);
  EXPECT_EQ(plat::CurrentMidiBackend(), plat::MidiBackendKind::Alsa);
  EXPECT_EQ(CoreMidiOutputOn, 1);
  EXPECT_NE(CMInPort, 0u);
  // Whatever the sequencer lists has a name and an ID made from it.
  for (std::size_t i = 0; i < plat::MIDIGetNumberOfDestinations(); ++i) {
    std::string name;
    int32_t id = 0;
    ASSERT_EQ(plat::MIDIEndpointGetName(plat::MIDIGetDestination(i), &name), 0);
    ASSERT_EQ(plat::MIDIEndpointGetUniqueID(plat::MIDIGetDestination(i), &id), 0);
    EXPECT_EQ(id, plat::UniqueIDFromName(name));
  }
}

}  // namespace
