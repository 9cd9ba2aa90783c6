// The MIDI driver on the virtual back end: start-up, the clock, DriverWrite with its
// gates, the flush, and input from the driver thread through the queue.

#include <thread>

#include "core/run_state.h"
#include "core/run_switches.h"
#include "midi/input_queue.h"
#include "midi/midi_filters.h"
#include "midi/midi_output.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "soundobjects/stream_capture.h"
#include "tests/midi/midi_fixture.h"
#include "timing/performance.h"

namespace {

using plat::vmidi::InjectInput;

constexpr uint64_t kMs = 1000000;   // ns

MIDIEvent Note(int status, int key, int velocity) {
  return MIDIEvent{0, kThreeByteEvent, static_cast<uint8_t>(status), static_cast<uint8_t>(key),
                   static_cast<uint8_t>(velocity)};
}

// Every byte the queue holds, as (ms, byte).
std::vector<std::pair<int32_t, int>> Drain() {
  std::vector<std::pair<int32_t, int>> out;
  // The queue hands out one byte per call, carried in data2. With 0 as its second argument the
  // call does not wait, so the loop ends at the first result other than 1, which on an empty queue
  // is 0.
  MIDIEvent e{};
  while (GetNextMIDIevent(&e, 0, 0) == 1) out.emplace_back(e.time, e.data2);
  return out;
}

using MidiDriver = MidiTest;

TEST_F(MidiDriver, StartUpWithOneSourceAndOneDestination) {
  const auto src = plat::vmidi::AddSource("Keyboard");
  const auto dst = plat::vmidi::AddDestination("Synth");
  StartDriver();
  EXPECT_EQ(MessagesSinceMark(), (std::vector<std::string>{"Signed into CoreMIDI.", "Receiving Midi from source: Keyboard.",
                                                           "Sending Midi to destination: Synth."}));
  EXPECT_TRUE(IsMidiDriverOn());
  EXPECT_EQ(CoreMidiInputOn, 1);
  EXPECT_TRUE(plat::vmidi::IsConnected(src));
  ASSERT_NE(CMActiveDestinations, nullptr);
  EXPECT_EQ((*CMActiveDestinations)[0], dst);
  EXPECT_EQ((*CMActiveDestinations)[1], 0u);
  EXPECT_EQ(MaxMIDIbytes, 2147483647);
  EXPECT_EQ(Tcurr, 0);
}

TEST_F(MidiDriver, StartUpWithNoEndpoint) {
  StartDriver();
  EXPECT_EQ(MessagesSinceMark(), (std::vector<std::string>{"Signed into CoreMIDI.", "No MIDI destinations present.",
                                                           "No MIDI sources present."}));
  EXPECT_TRUE(IsMidiDriverOn());   // the output port is there, with nobody to play to
  EXPECT_EQ(CoreMidiInputOn, 0);
  MIDIEvent e = Note(0x90, 60, 64);
  const int32_t before = Nbytes;
  // The return value is an error code and not a count: with no destination it is still 0, and only
  // Nbytes and the empty list of sent messages show that nothing went out.
  EXPECT_EQ(DriverWrite(0, 0, &e), 0);
  EXPECT_EQ(Nbytes, before);
  EXPECT_TRUE(plat::vmidi::Sent().empty());
}

TEST_F(MidiDriver, StartUpFailuresAreTold) {
  // FailNext arms one failure of the named operation. InitCoreMidiDriver is called directly here
  // because StartDriver asserts a result of 0 and would fail the test.
  plat::vmidi::FailNext(plat::vmidi::Operation::SignIn);
  EXPECT_EQ(InitCoreMidiDriver(), plat::kMIDIForcedFailure);
  EXPECT_EQ(MessagesSinceMark(), (std::vector<std::string>{"Error: Could not sign into CoreMIDI."}));
  EXPECT_FALSE(IsMidiDriverOn());
  EXPECT_EQ(ResetMIDI(1), 0);
  EXPECT_EQ(FlushDriver(), ABORT);

  plat::vmidi::AddDestination("Synth");
  plat::vmidi::FailNext(plat::vmidi::Operation::OutputPort);
  EXPECT_EQ(InitCoreMidiDriver(), 0);
  EXPECT_EQ(MessagesSinceMark(), (std::vector<std::string>{"Signed into CoreMIDI.", "Error: Could not create a MIDI output port.",
                                                           "No MIDI sources present."}));
  EXPECT_EQ(CoreMidiOutputOn, 0);
}

TEST_F(MidiDriver, TheClockCountsUnitsFromItsZero) {
  StartDriver();
  EXPECT_EQ(GetDriverTime(), 0u);
  plat::AdvanceClock(1234 * 1000);
  // 1234 ms at 10 ms per unit is 123.4, and the fraction is cut off.
  EXPECT_EQ(GetDriverTime(), 123u);
  EXPECT_EQ(SetDriverTime(5000), 1);
  EXPECT_EQ(GetDriverTime(), 5000u);
  Time_res = 1;
  EXPECT_EQ(SetDriverTime(7), 1);
  plat::AdvanceClock(3 * 1000);
  EXPECT_EQ(GetDriverTime(), 10u);
}

TEST_F(MidiDriver, WritesAreStampedFromTheClockZeroAndCounted) {
  plat::vmidi::AddDestination("A");
  plat::vmidi::AddDestination("B");
  StartDriver();
  // Only the first destination (by name) is selected at start-up.
  MIDIEvent on = Note(0x92, 62, 64);
  EXPECT_EQ(DriverWrite(1700, 0, &on), 0);
  MIDIEvent early = Note(0x82, 62, 0);
  EXPECT_EQ(DriverWrite(-20, 0, &early), 0);   // a negative date is sent at the zero
  // A two-byte event keeps its single data byte in data2; the 99 in data1 must not reach the
  // output, which is C1 0C.
  MIDIEvent program{0, kTwoByteEvent, 0xC1, 99, 12};
  EXPECT_EQ(DriverWrite(30, 0, &program), 0);
  MIDIEvent raw{0, kRawEvent, 0x55, 0x55, 0xF8};
  EXPECT_EQ(DriverWrite(40, 0, &raw), 0);
  MIDIEvent odd{0, kEndOfInput, 0x90, 1, 2};
  EXPECT_EQ(DriverWrite(50, 0, &odd), 0);
  EXPECT_EQ(SentLines(), (std::vector<std::string>{"1700: 92 3E 40", "0: 82 3E 00", "30: C1 0C", "40: F8"}));
  // Nbytes rises by one per message sent, not per byte: the four messages hold 3 + 3 + 2 + 1 = 9
  // bytes but count 4, and the kEndOfInput event, of which nothing is sent, adds none.
  EXPECT_EQ(Nbytes, 4);

  // A failed send is told and not counted.
  plat::vmidi::FailNext(plat::vmidi::Operation::Send);
  EXPECT_EQ(DriverWrite(60, 0, &on), static_cast<int16_t>(plat::kMIDIForcedFailure));
  EXPECT_EQ(Nbytes, 4);
}


TEST_F(MidiDriver, GatesBeforeTheSend) {
  plat::vmidi::AddDestination("Synth");
  StartDriver();
  MIDIEvent on = Note(0x90, 60, 64);
  // Output off: nothing is sent, but a running capture still takes the event.
  Stream.code = GiveSpaceFor<MIDIcode>(100);
  ASSERT_NE(Stream.code, nullptr);
  ItemCapture = ItemOutPutOn = 1;
  OutMIDI = 0;
  EXPECT_EQ(DriverWrite(500, 2, &on), 0);
  // Capture stores one code per byte, so a three-byte NoteOn moves Stream.i to 3, and the code of
  // the last byte carries the 2 given as DriverWrite's second argument.
  EXPECT_EQ(Stream.i, 3);
  EXPECT_EQ((*Stream.code)[0].byte, 0x90);
  EXPECT_EQ((*Stream.code)[2].sequence, 2);
  ItemCapture = ItemOutPutOn = 0;
  OutMIDI = 1;
  // Panic and InitOn are each raised alone, so one gate cannot hide a failure of the other. Both
  // give 0, the same result as a real send, which is why the sent list is checked afterwards.
  Panic = 1;
  EXPECT_EQ(DriverWrite(500, 0, &on), 0);
  Panic = 0;
  InitOn = 1;
  EXPECT_EQ(DriverWrite(500, 0, &on), 0);
  InitOn = 0;
  EXPECT_TRUE(plat::vmidi::Sent().empty());
  EXPECT_EQ(DriverWrite(500, 0, &on), 0);
  EXPECT_EQ(plat::vmidi::Sent().size(), 1u);
}

TEST_F(MidiDriver, FlushDropsWhatIsStillHeld) {
  const auto dst = plat::vmidi::AddDestination("Synth");
  StartDriver();
  MIDIEvent on = Note(0x90, 60, 64);
  DriverWrite(100, 0, &on);
  DriverWrite(900, 0, &on);
  // The clock now stands at 500 ms, between the two notes: the one at 100 ms is past and the one
  // at 900 ms is still held, so only the second can be flushed.
  plat::AdvanceClock(500 * 1000);
  Nbytes = 5;
  RunningStatus = 0x90;
  EXPECT_EQ(FlushDriver(), 1);
  EXPECT_EQ(Nbytes, 0);
  EXPECT_EQ(RunningStatus, 0);
  const auto sent = plat::vmidi::Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].destination, dst);
  EXPECT_FALSE(sent[0].flushed);   // already played
  EXPECT_TRUE(sent[1].flushed);
}

TEST_F(MidiDriver, ResetMidiWithOutputOffDoesNothing) {
  plat::vmidi::AddDestination("Synth");
  StartDriver();
  MIDIEvent on = Note(0x90, 60, 64);
  DriverWrite(900, 0, &on);
  OutMIDI = 0;
  const uint64_t before = plat::Microseconds();
  EXPECT_EQ(ResetMIDI(1), 1);
  EXPECT_EQ(plat::Microseconds(), before);
  EXPECT_FALSE(plat::vmidi::Sent()[0].flushed);
  // With output on it waits for what was sent, flushes and restarts the clock.
  OutMIDI = 1;
  Tcurr = 90;
  EXPECT_EQ(ResetMIDI(1), 1);
  EXPECT_GE(plat::Microseconds() - before, 900u * 1000u);
  EXPECT_EQ(Tcurr, 0);
  EXPECT_EQ(GetDriverTime(), 0u);   // restarted after the flush
}

TEST_F(MidiDriver, InputFromTheDriverThreadArrivesInOrderWithItsTimes) {
  const auto src = plat::vmidi::AddSource("Keyboard");
  StartDriver();
  ASSERT_TRUE(InjectInput(src, {0x90, 0x3C, 0x40}, 1500 * kMs));
  ASSERT_TRUE(InjectInput(src, {0xB0, 0x07, 0x64}, 2000 * kMs));
  ASSERT_TRUE(InjectInput(src, {0xF8}, 2001 * kMs));
  // Input is put into the queue by another thread, so reading must start only once that thread has
  // caught up; otherwise Drain could stop early at a queue that is empty for the moment.
  plat::vmidi::WaitForInput();
  const std::vector<std::pair<int32_t, int>> want = {{1500, 0x90}, {1500, 0x3C}, {1500, 0x40}, {2000, 0xB0},
                                                      {2000, 0x07}, {2000, 0x64}, {2001, 0xF8}};
  EXPECT_EQ(Drain(), want);
  MIDIEvent e{};
  EXPECT_EQ(GetNextMIDIevent(&e, 0, 0), 0);   // empty: at once
}

// Host time past 2^32 ms (49 days of uptime) keeps its whole stamp in the queue.
TEST_F(MidiDriver, InputStampsKeepTheirSixtyFourBits) {
  const auto src = plat::vmidi::AddSource("Keyboard");
  StartDriver();
  // 50 days are 4,320,000,000 ms, beyond 2^32 = 4,294,967,296. The 32-bit time field keeps only
  // the low part, 25,032,704, while the separate stamp keeps the full number.
  const uint64_t fiftyDays = 50ull * 24 * 3600 * 1000;   // ms
  ASSERT_TRUE(InjectInput(src, {0xFA}, fiftyDays * kMs));
  plat::vmidi::WaitForInput();
  MIDIEvent e{};
  uint64_t ms = 0;
  ASSERT_EQ(CMRemoveEventFromQueue(&e, &ms), 1);
  EXPECT_EQ(ms, fiftyDays);
  EXPECT_EQ(e.data2, 0xFA);
  EXPECT_EQ(static_cast<uint32_t>(e.time), static_cast<uint32_t>(fiftyDays));
}

TEST_F(MidiDriver, TheInputFilterDropsWholePackets) {
  const auto src = plat::vmidi::AddSource("Keyboard");
  StartDriver();
  // The first byte of a packet decides for the whole of it: 0x90 is refused by the cleared flags,
  // 0x12 is no status byte, and only the packet that starts with 0xB0 gets through.
  NoteOnIn = NoteOffIn = 0;
  plat::MIDIPacket a, b, c;
  a.timeStamp = b.timeStamp = c.timeStamp = 10 * kMs;
  a.length = 6;   // a refused NoteOn followed by an accepted control change: all dropped
  const uint8_t bytesA[] = {0x90, 60, 64, 0xB0, 7, 100};
  std::copy(bytesA, bytesA + 6, a.data);
  b.length = 2;   // the continuation of a long message, starting with a data byte
  b.data[0] = 0x12;
  b.data[1] = 0xF7;
  c.length = 3;
  c.data[0] = 0xB0;
  c.data[1] = 1;
  c.data[2] = 2;
  ASSERT_TRUE(plat::vmidi::InjectPackets(src, {a, b, c}));
  plat::vmidi::WaitForInput();
  const std::vector<std::pair<int32_t, int>> want = {{10, 0xB0}, {10, 1}, {10, 2}};
  EXPECT_EQ(Drain(), want);

  // With input off nothing is read, even what was queued before.
  ASSERT_TRUE(InjectInput(src, {0xB0, 1, 3}, 11 * kMs));
  plat::vmidi::WaitForInput();
  CoreMidiInputOn = 0;
  MIDIEvent e{};
  // The 1 asks the call to wait, yet with input off it returns 0 at once; the byte stays queued
  // and is read after input comes back on.
  EXPECT_EQ(GetNextMIDIevent(&e, 1, 0), 0);
  CoreMidiInputOn = 1;
  EXPECT_EQ(GetNextMIDIevent(&e, 0, 0), 1);
}

TEST_F(MidiDriver, WaitingForInputStopsAtAClick) {
  plat::vmidi::AddSource("Keyboard");
  StartDriver();
  // The button goes down before the call because the queue is empty and the call would otherwise
  // go on waiting.
  plat::SetButtonDown(true);
  MIDIEvent e{};
  EXPECT_EQ(GetNextMIDIevent(&e, 1, 0), ABORT);
  plat::SetButtonDown(false);
}

TEST_F(MidiDriver, QueueOverflowDropsToAStatusByteAndTheFlushGrowsTheRing) {
  const auto src = plat::vmidi::AddSource("Keyboard");
  StartDriver();
  ASSERT_EQ(QueueSize, 5000);
  // 1667 NoteOns are 5001 bytes: the 5000th unread byte drops the oldest message.
  std::vector<plat::MIDIPacket> packets;
  for (int i = 0; i < 1667; ++i) {
    plat::MIDIPacket p;
    p.timeStamp = static_cast<uint64_t>(i) * kMs;
    p.length = 3;
    p.data[0] = 0x90;
    // The remainder keeps the key below 0x80, so the 0x90 is the only status byte in each message
    // and the drop stops exactly at a message start.
    p.data[1] = static_cast<uint8_t>(i % 128);
    p.data[2] = 64;
    packets.push_back(p);
  }
  ASSERT_TRUE(plat::vmidi::InjectPackets(src, packets));
  plat::vmidi::WaitForInput();
  EXPECT_EQ(QueueOverflowed, 1);
  const auto got = Drain();
  // The 5001 bytes lose the three of message 0, which leaves 4998; the first byte read is then
  // stamped 1.
  ASSERT_EQ(got.size(), 4998u);
  EXPECT_EQ(got.front(), (std::pair<int32_t, int>{1, 0x90}));   // message 0 went whole
  EXPECT_EQ(got.back().second, 64);
  EXPECT_EQ(FlushDriver(), 1);
  EXPECT_EQ(QueueSize, 7500);
  EXPECT_EQ(QueueOverflowed, 0);
  MIDIEvent e{};
  EXPECT_EQ(GetNextMIDIevent(&e, 0, 0), 0);
  // A flush without overflow keeps the size.
  EXPECT_EQ(FlushDriver(), 1);
  EXPECT_EQ(QueueSize, 7500);
}

TEST_F(MidiDriver, AnOverflowWithNoStatusByteEndsWithinOneTurn) {
  plat::vmidi::AddSource("Keyboard");
  StartDriver();
  // One system-exclusive message longer than the ring.
  plat::MIDIPacket p;
  p.length = static_cast<uint16_t>(plat::kMIDIPacketBytes);
  std::fill(p.data, p.data + p.length, 0x11);
  p.data[0] = 0xF0;
  // CMAddEventToQueue is called directly, since the input filter would drop the later packets,
  // which begin with a data byte. Only the very first byte is a status byte, so once it is dropped
  // a search for the next one finds none and has to end by itself.
  CMAddEventToQueue(p);
  p.data[0] = 0x11;
  for (int i = 0; i < 30; ++i) CMAddEventToQueue(p);
  EXPECT_EQ(QueueOverflowed, 1);
  const auto got = Drain();
  EXPECT_LT(got.size(), 5000u);
  for (const auto& [t, b] : got) EXPECT_EQ(b, 0x11);
  CMReInitQueue();
  EXPECT_EQ(QueueSize, 7500);
}

}  // namespace
