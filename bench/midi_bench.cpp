// Speed of the MIDI road: SendToDriver into the virtual back end, the input queue
// filled by the driver thread while the main thread empties it, and the lateness of
// an item's messages sent ahead through JACK MIDI on a running server (the dummy one
// of tools/jack-dummy.sh serves).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstring>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "bench/bench_support.h"
#include "core/run_state.h"
#include "midi/endpoint_lists.h"
#include "midi/endpoint_settings.h"
#include "midi/input_queue.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/clock.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"
#include "tests/support/midi_capture.h"
#include "timing/performance.h"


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

// A 10,000-note item (each note a NoteOn and its release, a note every millisecond
// on rotating keys), handed to the driver whole before it begins, as the real-time
// player hands over an item: how late each message reaches a capture client of the
// bench's own, against the date it is due. The back end's ring holds it all; its
// process thread writes each message at the frame where it is due.
void BM_JackLateness(benchmark::State& state) {
  if (!plat::MidiBackendPresent(plat::MidiBackendKind::Jack)) {
    state.SkipWithError("no JACK server runs (tools/jack-dummy.sh start)");
    return;
  }
  plat::UseRealClock();
  constexpr int kNotes = 10000;
  constexpr int32_t kStart = 200, kLength = 40;   // ms
  std::unique_ptr<MidiCapture> capture =
      OpenMidiCapture(plat::MidiBackendKind::Jack, "qm-bench-capture", 2 * kNotes);
  if (capture == nullptr) {
    state.SkipWithError("the capture client could not join the server");
    return;
  }
  Session session(plat::MidiBackendKind::Jack);
  const int32_t k = FindListEntryByName(CMOutputListData, capture->PortName().c_str());
  if (!session.ok() || k < 0 || ChooseOnlyDestination(k) != 1) {
    state.SkipWithError("the driver did not find the capture client");
    return;
  }
  Time_res = 1;
  // The messages in the order the player sends them, each with its due date.
  std::vector<MIDIEvent> item;
  for (int i = 0; i < kNotes; ++i) {
    const uint8_t key = static_cast<uint8_t>(36 + i % 48);
    item.push_back(MIDIEvent{kStart + i, kThreeByteEvent, 0x90, key, 64});
    item.push_back(MIDIEvent{kStart + i + kLength, kThreeByteEvent, 0x90, key, 0});
  }
  std::stable_sort(item.begin(), item.end(), [](const MIDIEvent& a, const MIDIEvent& b) { return a.time < b.time; });
  std::vector<double> lateUs;
  std::size_t lost = 0, wrong = 0;
  for (auto _ : state) {
    SetDriver();
    int last = 0;
    for (MIDIEvent e : item) SendToDriver(e.time, 0, &last, &e);
    Tcurr = item.back().time + 50;
    WaitForEmptyBuffer();
    plat::WaitMicroseconds(100000);   // a few more cycles for the last ones
  }
  // Each message captured is the one sent with its bytes that was due nearest to when
  // it came (a key comes back every 48 ms): lost or doubled ones on the way can't
  // shift the others.
  std::map<std::pair<uint8_t, uint8_t>, std::vector<double>> dueOf;   // ns, in order
  for (const MIDIEvent& e : item)
    dueOf[{e.data1, e.data2}].push_back(static_cast<double>(ClockZero) + static_cast<double>(e.time) * 1e6);
  const std::vector<MidiCapture::Event> got = capture->Events();
  for (const MidiCapture::Event& g : got) {
    const auto it = dueOf.find({g.bytes[1], g.bytes[2]});
    if (it == dueOf.end()) {
      ++wrong;
      continue;
    }
    const std::vector<double>& due = it->second;
    const double at = static_cast<double>(g.host);
    auto next = std::lower_bound(due.begin(), due.end(), at);
    if (next == due.end() || (next != due.begin() && at - *(next - 1) < *next - at)) --next;
    lateUs.push_back((at - *next) / 1000.0);
  }
  lost = item.size() > got.size() ? item.size() - got.size() : 0;
  plat::UseVirtualClock();
  if (lateUs.empty()) return;
  std::sort(lateUs.begin(), lateUs.end());
  state.counters["messages"] = static_cast<double>(lateUs.size());
  state.counters["late median us"] = lateUs[lateUs.size() / 2];
  state.counters["late p99 us"] = lateUs[lateUs.size() * 99 / 100];
  state.counters["late max us"] = lateUs.back();
  state.counters["early max us"] = -lateUs.front();
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["unknown"] = static_cast<double>(wrong);
}
BENCHMARK(BM_JackLateness)->Unit(benchmark::kMillisecond)->Iterations(1);

#endif

}  // namespace

BENCHMARK_MAIN();
