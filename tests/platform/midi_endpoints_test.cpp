// The MIDI endpoint calls on the virtual back end: one client, input on a thread of
// its own, sends held until due, set-up changes delivered on the main thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"

namespace {

// What the read callback leaves for a test to look at. It is filled on the driver's thread and has
// no lock of its own, so a test reads it only after WaitForInput has returned.
struct Received {
  std::thread::id thread;
  std::vector<uint8_t> bytes;
  uint64_t stamp = 0;
};

// The refCon is the fixture's Received, given when the input port is made. Bytes add up over
// packets and calls, while the thread and the stamp keep only the latest, so a packet that should
// not have come shows as extra bytes.
void Read(const plat::MIDIPacket* packets, std::size_t count, void* refCon) {
  auto* r = static_cast<Received*>(refCon);
  r->thread = std::this_thread::get_id();
  for (std::size_t i = 0; i < count; ++i) {
    r->bytes.insert(r->bytes.end(), packets[i].data, packets[i].data + packets[i].length);
    r->stamp = packets[i].timeStamp;
  }
}

// Adds up the codes in place of counting calls: one set-up change leaves exactly that code, two
// would leave twice as much.
void Notify(int32_t message, void* refCon) { *static_cast<int*>(refCon) += message; }

// The clock and the back end are chosen before the client is made, and Reset clears what an
// earlier test left in the virtual world. The ports hold pointers to members of the fixture, so
// the client is disposed of in TearDown, while those members still live.
class MidiEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock();
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    ASSERT_EQ(plat::MIDIClientCreate("Quelmor", Notify, &notices, &client), 0);
    ASSERT_EQ(plat::MIDIOutputPortCreate(client, "QM OutPort", &out), 0);
    ASSERT_EQ(plat::MIDIInputPortCreate(client, "QM InPort", Read, &received, &in), 0);
  }
  void TearDown() override {
    plat::MIDIClientDispose(client);
    plat::vmidi::Reset();
  }
  plat::MIDIClientRef client = 0;
  plat::MIDIPortRef out = 0, in = 0;
  Received received;
  int notices = 0;
};

// The fixture's client is still open, so a second is refused. The virtual back end was asked for
// by name, which does not count as falling back.
TEST_F(MidiEndpoints, OneClientAtATime) {
  plat::MIDIClientRef second = 0;
  EXPECT_NE(plat::MIDIClientCreate("Quelmor", nullptr, nullptr, &second), 0);
  EXPECT_EQ(plat::CurrentMidiBackend(), plat::MidiBackendKind::Virtual);
  EXPECT_FALSE(plat::MidiBackendFellBack());
  EXPECT_STREQ(plat::MidiBackendName(plat::MidiBackendKind::Jack), "JACK");
}

TEST_F(MidiEndpoints, InputArrivesOnTheDriverThread) {
  const auto src = plat::vmidi::AddSource("Keys");
  ASSERT_EQ(plat::MIDIGetNumberOfSources(), 1u);
  ASSERT_EQ(plat::MIDIGetSource(0), src);
  // An index past the last source gives 0, the value that stands for no endpoint.
  EXPECT_EQ(plat::MIDIGetSource(1), 0u);
  // Not connected: nothing comes.
  plat::vmidi::InjectInput(src, {0x90, 60, 64}, 5);
  // The wait matters though nothing is expected: without it the bytes could be empty only because
  // the driver's thread had not run yet.
  plat::vmidi::WaitForInput();
  EXPECT_TRUE(received.bytes.empty());
  ASSERT_EQ(plat::MIDIPortConnectSource(in, src), 0);
  plat::vmidi::InjectInput(src, {0x90, 60, 64}, 7000);
  plat::vmidi::WaitForInput();
  // Three bytes, not six: the packet injected before the connection was dropped, not kept for
  // later.
  EXPECT_EQ(received.bytes, (std::vector<uint8_t>{0x90, 60, 64}));
  EXPECT_EQ(received.stamp, 7000u);
  EXPECT_NE(received.thread, std::this_thread::get_id());
  EXPECT_EQ(plat::MIDIPortDisconnectSource(in, src), 0);
  // The failure is used up by one call. The next connect reports it, and the one after gets as far
  // as the endpoint's number, which is unknown.
  plat::vmidi::FailNext(plat::vmidi::Operation::Connect);
  EXPECT_EQ(plat::MIDIPortConnectSource(in, src), plat::kMIDIForcedFailure);
  EXPECT_EQ(plat::MIDIPortConnectSource(in, 999), plat::kMIDIUnknownEndpoint);
}

// A program that ends with its client open and a source connected: the back end is
// destroyed after the virtual world at exit and must leave it alone.
TEST_F(MidiEndpoints, ExitingWithASourceConnectedEndsCleanly) {
  // A fresh process: a forked one would wait at exit for a driver thread it lacks.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto src = plat::vmidi::AddSource("Keys");
  // The threadsafe style runs this test again from its start in the child, so the child has its
  // own client and source. std::exit, unlike _exit, runs the destructors of static objects, which
  // is the part under test.
  EXPECT_EXIT(
      {
        plat::MIDIPortConnectSource(in, src);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(MidiEndpoints, SendsAreRecordedAndFlushedUntilDue) {
  const auto dst = plat::vmidi::AddDestination("Synth");
  ASSERT_EQ(plat::MIDIGetNumberOfDestinations(), 1u);
  plat::MIDIPacket p;
  p.length = 2;
  p.data[0] = 0xC0;
  p.data[1] = 3;
  // The first packet is due at 2000000 and the second at 1. The clock moves on by 1 before the
  // flush, so only the first is still held and gets marked as flushed.
  p.timeStamp = 2000000;
  EXPECT_EQ(plat::MIDISend(out, dst, p), 0);
  p.timeStamp = 1;
  EXPECT_EQ(plat::MIDISend(out, dst, p), 0);
  EXPECT_EQ(plat::MIDISend(in, dst, p), plat::kMIDIInvalidPort);
  p.length = 0;
  EXPECT_EQ(plat::MIDISend(out, dst, p), plat::kMIDIParamErr);
  plat::AdvanceClock(1);
  EXPECT_EQ(plat::MIDIFlushOutput(dst), 0);
  // The record follows the order of the calls, not of the due times, so index 0 is the packet due
  // later. The two refused sends, by an input port and with no bytes, leave no entry.
  const auto sent = plat::vmidi::Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[0].flushed);
  EXPECT_FALSE(sent[1].flushed);
  EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0xC0, 3}));
}

TEST_F(MidiEndpoints, SetUpChangesWaitForTheMainThread) {
  const auto d = plat::vmidi::AddDestination("Synth", 42);
  plat::vmidi::RenameEndpoint(d, "Synth 2");
  EXPECT_EQ(notices, 0);
  // Adding and renaming are two changes but give one notification, and the second delivery finds
  // nothing left.
  EXPECT_EQ(plat::DeliverMIDINotifications(), 1);
  EXPECT_EQ(notices, plat::kMIDIMsgSetupChanged);
  EXPECT_EQ(plat::DeliverMIDINotifications(), 0);
  plat::MIDIGetNumberOfDestinations();
  std::string name;
  int32_t id = 0;
  ASSERT_EQ(plat::MIDIEndpointGetName(d, &name), 0);
  ASSERT_EQ(plat::MIDIEndpointGetUniqueID(d, &id), 0);
  EXPECT_EQ(name, "Synth 2");
  EXPECT_EQ(id, 42);
  EXPECT_EQ(plat::MIDIEndpointGetName(12345, &name), plat::kMIDIUnknownEndpoint);
}

TEST(MidiBackendChoice, TheSettingThenWhatIsPresent) {
  plat::UseVirtualClock();
  plat::vmidi::Reset();
  plat::SelectMidiBackendAutomatically();
  // Set after the automatic choice was asked for, yet before the client is made, and it still
  // decides the back end.
  setenv("QUELMOR_MIDI_BACKEND", "virtual", 1);
  plat::MIDIClientRef c = 0;
  ASSERT_EQ(plat::MIDIClientCreate("Quelmor", nullptr, nullptr, &c), 0);
  EXPECT_EQ(plat::CurrentMidiBackend(), plat::MidiBackendKind::Virtual);
  EXPECT_FALSE(plat::MidiBackendFellBack());
  plat::MIDIClientDispose(c);
  unsetenv("QUELMOR_MIDI_BACKEND");
  // Without a setting, a present system is taken; with none, virtual endpoints, told.
  ASSERT_EQ(plat::MIDIClientCreate("Quelmor", nullptr, nullptr, &c), 0);
  const bool any = plat::MidiBackendPresent(plat::MidiBackendKind::Alsa) ||
                   plat::MidiBackendPresent(plat::MidiBackendKind::Jack);
  // The outcome depends on the machine, so the expectation is worked out from what is present:
  // with neither ALSA nor JACK the fall-back must be reported.
  EXPECT_EQ(plat::MidiBackendFellBack(), !any);
  if (!any) {
    EXPECT_EQ(plat::CurrentMidiBackend(), plat::MidiBackendKind::Virtual);
  }
  plat::MIDIClientDispose(c);
  // The choice outlives the test, so the virtual back end is put back for what runs later in the
  // process.
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
}

}  // namespace
