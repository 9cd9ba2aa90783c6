// Speed of the MIDI input road on one core: 1,000,000 NoteOn and NoteOff messages
// (running status, as a keyboard sends them) queued as the driver's read callback
// queues them and handled by the listener one message a call, with MIDI interaction
// on and a set of bindings that none of the keys matches, so that every message goes
// through every test. The goal: 5 million messages a second or more, and no
// allocation per message.

#include <benchmark/benchmark.h>

#include <cstring>

#include "app/startup.h"
#include "bench/bench_support.h"
#include "core/interaction_tables.h"
#include "core/run_switches.h"
#include "midi/input_queue.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"

namespace {

constexpr int kMessages = 1000000;
constexpr int kPerBatch = 1000;   // what the queue takes between two drains

// One batch of NoteOn / NoteOff pairs on keys 0..99, in packets of the back end's size.
struct Batch {
  std::vector<plat::MIDIPacket> packets;
  Batch() {
    std::vector<uint8_t> bytes = {0x90};
    for (int i = 0; i < kPerBatch; ++i) {
      bytes.push_back(static_cast<uint8_t>(i % 100));
      bytes.push_back(i % 2 == 0 ? 64 : 0);   // a NoteOn, then its NoteOff (velocity 0)
    }
    for (std::size_t at = 0; at < bytes.size(); at += plat::kMIDIPacketBytes) {
      plat::MIDIPacket p;
      p.length = static_cast<uint16_t>(std::min(plat::kMIDIPacketBytes, bytes.size() - at));
      std::memcpy(p.data, bytes.data() + at, p.length);
      packets.push_back(p);
    }
  }
};

void BM_ListenerNotes(benchmark::State& state) {
  plat::UseVirtualClock();
  bench::Session session;
  if (!bench::Started(state, session.ok())) return;
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  plat::vmidi::AddSource("Keyboard");
  plat::vmidi::AddDestination("Synth");
  if (InitCoreMidiDriver() != 0 || SetDriver() != 1) {
    state.SkipWithError("the driver did not start");
    return;
  }
  // Bound keys none of the messages plays: every test is made, none acts.
  TEH[wInteraction]->SetText(
      "IN Start play C8 channel 1\rIN Quit D8 channel 1\rIN Repeat v times E8 channel 1\r"
      "IN Synchro tag W1 F8 channel 1\rIN Parameter key K1  G8 channel 1\rIN Script on key A8 channel 1 run Beep\r");
  if (CompileInteraction() != OK) {
    state.SkipWithError("the interaction did not compile");
    return;
  }
  Interactive = 1;
  RunningStatus = 0;
  const Batch batch;
  int64_t handled = 0;
  for (auto _ : state) {
    for (int done = 0; done < kMessages; done += kPerBatch) {
      for (const plat::MIDIPacket& p : batch.packets) CMAddEventToQueue(p);
      for (int m = 0; m < kPerBatch; ++m) benchmark::DoNotOptimize(ListenMIDI(0, 0, 0));
      handled += kPerBatch;
    }
  }
  state.SetItemsProcessed(handled);
  state.counters["left in queue"] = QueueEmpty ? 0 : 1;
}
BENCHMARK(BM_ListenerNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
