// Speed of the MIDI road: SendToDriver into the virtual back end, the input queue
// filled by the driver thread while the main thread empties it, and the lateness of
// messages sent ahead through JACK MIDI on a running server (the dummy one of
// tools/jack-dummy.sh serves).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench/bench_support.h"
#include "core/run_state.h"
#include "midi/endpoint_lists.h"
#include "midi/input_queue.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/clock.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"
#include "timing/performance.h"

#if defined(QM_HAVE_JACK)
#include <jack/jack.h>
#include <jack/midiport.h>
#endif

namespace {

// Start-up, then the driver signed into the given back end.
class Session {
 public:
  explicit Session(plat::MidiBackendKind kind) : responder_(nullptr) {
    plat::SetResponder(&responder_);
    plat::SelectMidiBackend(kind);
    plat::vmidi::Reset();
    if (kind == plat::MidiBackendKind::Virtual) {
      source_ = plat::vmidi::AddSource("Keyboard");
      plat::vmidi::AddDestination("Synth");
    }
    ok_ = Inits() == 1 && InitCoreMidiDriver() == 0 && SetDriver() == 1;
    InitOn = 0;
  }
  ~Session() {
    if (CMClient != 0) plat::MIDIClientDispose(CMClient);
    CMClient = 0;
    Shutdown();
    plat::SetResponder(nullptr);
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  }
  bool ok() const { return ok_; }
  plat::MIDIEndpointRef source() const { return source_; }

 private:
  plat::BatchResponder responder_;
  plat::MIDIEndpointRef source_ = 0;
  bool ok_ = false;
};

void BM_SendToDriverVirtual(benchmark::State& state) {
  plat::UseVirtualClock();
  Session session(plat::MidiBackendKind::Virtual);
  if (!bench::Started(state, session.ok())) return;
  int last = 0;
  int64_t n = 0;
  for (auto _ : state) {
    MIDIEvent e{0, kThreeByteEvent, 0x90, static_cast<uint8_t>(n & 127), 64};
    benchmark::DoNotOptimize(SendToDriver(static_cast<int32_t>(n & 0xFFFF), 0, &last, &e));
    if ((++n & 0xFFFF) == 0) plat::vmidi::ClearSent();   // the record of what was sent stays small
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_SendToDriverVirtual);

// 100,000 NoteOns from the driver thread, taken from the queue as they come.
void BM_InputQueue(benchmark::State& state) {
  plat::UseVirtualClock();
  Session session(plat::MidiBackendKind::Virtual);
  if (!bench::Started(state, session.ok())) return;
  constexpr int kMessages = 100000;
  constexpr int kPerCall = 100;
  std::vector<plat::MIDIPacket> packets(kPerCall);
  for (int i = 0; i < kPerCall; ++i) {
    packets[static_cast<std::size_t>(i)].length = 3;
    const uint8_t bytes[3] = {0x90, static_cast<uint8_t>(i), 64};
    std::memcpy(packets[static_cast<std::size_t>(i)].data, bytes, 3);
  }
  int64_t received = 0, expected = 0;
  for (auto _ : state) {
    FlushDriver();
    for (int k = 0; k < kMessages / kPerCall; ++k) plat::vmidi::InjectPackets(session.source(), packets);
    expected += 3 * kMessages;
    // Taken while the driver thread writes; what an overflow dropped is counted apart.
    MIDIEvent e{};
    int64_t got = 0;
    for (;;) {
      if (GetNextMIDIevent(&e, 0, 0) == 1) {
        ++got;
        continue;
      }
      if (got >= 3 * kMessages) break;
      plat::vmidi::WaitForInput();
      if (GetNextMIDIevent(&e, 0, 0) == 1) {
        ++got;
        continue;
      }
      break;
    }
    received += got;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMessages);
  state.counters["bytes lost"] = benchmark::Counter(static_cast<double>(expected - received), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InputQueue)->Unit(benchmark::kMillisecond);

#if defined(QM_HAVE_JACK)

struct Captured {
  uint64_t host;
  uint8_t key;
};

// A client of the bench's own that notes when each message arrives, in host time.
class Capture {
 public:
  bool Open() {
    jack_status_t status;
    client_ = jack_client_open("qm-bench-capture", JackNoStartServer, &status);
    if (client_ == nullptr) return false;
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &Capture::Process, this);
    return port_ != nullptr && jack_activate(client_) == 0;
  }
  ~Capture() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  std::string PortName() const { return jack_port_name(port_); }
  std::size_t Count() const { return count_.load(); }
  const Captured& At(std::size_t i) const { return events_[i]; }
  void Clear() { count_ = 0; }

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<Capture*>(arg);
    void* buf = jack_port_get_buffer(self->port_, n);
    const jack_nframes_t start = jack_last_frame_time(self->client_);
    const int64_t jackNow = static_cast<int64_t>(jack_get_time());
    const int64_t hostNow = static_cast<int64_t>(plat::RealHostTimeNanos());
    for (uint32_t i = 0; i < jack_midi_get_event_count(buf); ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buf, i) != 0 || ev.size < 2) continue;
      const std::size_t k = self->count_.load();
      if (k >= kMax) break;
      const int64_t at = static_cast<int64_t>(jack_frames_to_time(self->client_, start + ev.time));
      self->events_[k] = Captured{static_cast<uint64_t>(hostNow - (jackNow - at) * 1000), ev.buffer[1]};
      self->count_.store(k + 1);
    }
    return 0;
  }
  static constexpr std::size_t kMax = 4096;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  Captured events_[kMax] = {};
  std::atomic<std::size_t> count_{0};
};

// 1000 NoteOns, one every 2 ms, each sent 20 ms before it is due, as a player sends
// ahead: how late each reaches the capture client.
void BM_JackLateness(benchmark::State& state) {
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Jack)) {
    state.SkipWithError("no JACK server runs (tools/jack-dummy.sh start)");
    return;
  }
  plat::UseRealClock();
  Capture capture;
  if (!capture.Open()) {
    state.SkipWithError("the capture client could not join the server");
    return;
  }
  Session session(plat::MidiBackendKind::Jack);
  const int32_t k = FindListEntryByName(CMOutputListData, capture.PortName().c_str());
  if (!session.ok() || k < 0) {
    state.SkipWithError("the driver did not find the capture client");
    return;
  }
  MarkAllNotSelected(CMOutputListData);
  (*(*CMOutputListData)->entries)[k].selected = 1;
  UpdateCMSettingsListBoxes(0);
  Time_res = 1;
  constexpr int kNotes = 1000;
  std::vector<double> lateUs;
  int64_t sentLate = 0;   // handed over after their date: the sender's lateness, not the back end's
  for (auto _ : state) {
    capture.Clear();
    SetDriver();
    int last = 0;
    for (int i = 0; i < kNotes; ++i) {
      const int32_t due = 20 + 2 * i;
      while (static_cast<int32_t>(GetDriverTime()) < due - 20) std::this_thread::sleep_for(std::chrono::microseconds(200));
      MIDIEvent e{due, kThreeByteEvent, 0x90, static_cast<uint8_t>(i & 127), 64};
      if (static_cast<int32_t>(GetDriverTime()) >= due) ++sentLate;
      SendToDriver(due, 0, &last, &e);
    }
    Tcurr = 20 + 2 * kNotes + 30;
    WaitForEmptyBuffer();
    for (std::size_t i = 0; i < capture.Count() && i < kNotes; ++i) {
      const double due = static_cast<double>(ClockZero) + (20.0 + 2.0 * static_cast<double>(i)) * 1e6;
      lateUs.push_back((static_cast<double>(capture.At(i).host) - due) / 1000.0);
    }
    if (capture.Count() != kNotes) state.SkipWithError("messages were lost");
  }
  plat::UseVirtualClock();
  if (lateUs.empty()) return;
  std::sort(lateUs.begin(), lateUs.end());
  state.counters["late median us"] = lateUs[lateUs.size() / 2];
  state.counters["late p99 us"] = lateUs[lateUs.size() * 99 / 100];
  state.counters["late max us"] = lateUs.back();
  state.counters["sent late"] = static_cast<double>(sentLate);
}
BENCHMARK(BM_JackLateness)->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

}  // namespace

BENCHMARK_MAIN();
