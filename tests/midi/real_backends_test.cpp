// The real back ends: a three-note item played through JACK MIDI to a capture client
// of the test's own, and the ALSA sequencer opened. Each test skips, saying why, where
// its MIDI system is absent (CI starts a dummy JACK server: tools/jack-dummy.sh).

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/run_switches.h"
#include "midi/endpoint_lists.h"
#include "midi/midi_output.h"
#include "platform/clock.h"
#include "tests/midi/midi_fixture.h"
#include "timing/performance.h"

#if defined(QM_HAVE_JACK)
#include <jack/jack.h>
#include <jack/midiport.h>
#endif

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

// A JACK client with one MIDI input that notes every event with its host time.
class CaptureClient {
 public:
  struct Event {
    uint64_t host;
    uint8_t bytes[3];
    std::size_t size;
  };

  bool Open() {
    jack_status_t status;
    client_ = jack_client_open("qm-capture", JackNoStartServer, &status);
    if (client_ == nullptr) return false;
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &CaptureClient::Process, this);
    return port_ != nullptr && jack_activate(client_) == 0;
  }
  ~CaptureClient() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  std::string PortName() const { return jack_port_name(port_); }
  std::vector<Event> Events() const { return std::vector<Event>(events_, events_ + count_.load()); }

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<CaptureClient*>(arg);
    void* buf = jack_port_get_buffer(self->port_, n);
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    const int64_t jackNow = static_cast<int64_t>(jack_get_time());
    const int64_t hostNow = static_cast<int64_t>(plat::RealHostTimeNanos());
    for (uint32_t i = 0; i < jack_midi_get_event_count(buf); ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buf, i) != 0) continue;
      const std::size_t k = self->count_.load();
      if (k >= kMax) break;
      const int64_t at = static_cast<int64_t>(jack_frames_to_time(self->client_, start + ev.time));
      Event& e = self->events_[k];
      e.host = static_cast<uint64_t>(hostNow - (jackNow - at) * 1000);
      e.size = std::min<std::size_t>(ev.size, 3);
      std::memcpy(e.bytes, ev.buffer, e.size);
      self->count_.store(k + 1);
    }
    return 0;
  }

  static constexpr std::size_t kMax = 64;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  Event events_[kMax] = {};
  std::atomic<std::size_t> count_{0};
};

TEST_F(RealBackends, AThreeNoteItemIsCapturedThroughJack) {
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Jack))
    GTEST_SKIP() << "no JACK server runs (tools/jack-dummy.sh start runs a dummy one)";
  CaptureClient capture;
  ASSERT_TRUE(capture.Open());
  plat::UseRealClock();
  plat::SelectMidiBackend(plat::MidiBackendKind::Jack);
  ASSERT_EQ(InitCoreMidiDriver(), 0);
  EXPECT_EQ(plat::CurrentMidiBackend(), plat::MidiBackendKind::Jack);
  // Play to the capture client only.
  const int32_t k = FindListEntryByName(CMOutputListData, capture.PortName().c_str());
  ASSERT_GE(k, 0);
  MarkAllNotSelected(CMOutputListData);
  (*(*CMOutputListData)->entries)[k].selected = 1;
  ASSERT_EQ(UpdateCMSettingsListBoxes(0), 1);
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

  const auto got = capture.Events();
  ASSERT_EQ(got.size(), due.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].size, 3u);
    EXPECT_EQ(std::memcmp(got[i].bytes, due[i].bytes, 3), 0) << i;
    const double lateMs = (static_cast<double>(got[i].host) - static_cast<double>(ClockZero)) / 1e6 - due[i].ms;
    EXPECT_LE(std::abs(lateMs), 2.0) << "message " << i << " due at " << due[i].ms << " ms";
  }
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
