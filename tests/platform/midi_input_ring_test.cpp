// The lock-free ring by which a real-time thread hands received packets to the main
// thread: the order kept, the oldest lost when it is full, and what comes after a
// loss beginning with a status byte, as the driver's input queue has it.

#include "platform/midi_input_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

plat::MIDIPacket Packet(std::vector<uint8_t> bytes, uint64_t stamp = 0) {
  plat::MIDIPacket p;
  p.timeStamp = stamp;
  p.length = static_cast<uint16_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), p.data);
  return p;
}

std::vector<std::vector<uint8_t>> Bytes(const std::vector<plat::MIDIPacket>& packets) {
  std::vector<std::vector<uint8_t>> out;
  for (const plat::MIDIPacket& p : packets) out.emplace_back(p.data, p.data + p.length);
  return out;
}

TEST(MidiInputRing, HandsOverInOrderAndKeepsTheNewestWhenFull) {
  plat::MidiInputRing ring(5);
  EXPECT_EQ(ring.Capacity(), 8u);
  std::vector<plat::MIDIPacket> out;
  EXPECT_EQ(ring.Take(&out), 0u);
  EXPECT_TRUE(out.empty());
  ring.Push(Packet({0x90, 60, 64}, 7));
  ring.Push(Packet({0xC0, 3}, 8));
  EXPECT_EQ(ring.Take(&out), 0u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Bytes(out), (std::vector<std::vector<uint8_t>>{{0x90, 60, 64}, {0xC0, 3}}));
  EXPECT_EQ(out[1].timeStamp, 8u);
  // Twenty NoteOns into eight slots: the last eight are kept.
  out.clear();
  for (uint8_t k = 0; k < 20; ++k) ring.Push(Packet({0x90, k, 64}));
  EXPECT_EQ(ring.Take(&out), 12u);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out.front().data[1], 12);
  EXPECT_EQ(out.back().data[1], 19);
}

TEST(MidiInputRing, AfterALossWhatComesBeginsWithAStatusByte) {
  // The start of a system-exclusive message is lost with the oldest; its continuations
  // (packets that begin with data bytes) go too, up to the next message.
  plat::MidiInputRing ring(4);
  std::vector<plat::MIDIPacket> out;
  ring.Push(Packet({0x90, 60, 64}));
  ring.Push(Packet({0xF0, 1, 2}));
  ring.Push(Packet({3, 4, 5}));
  ring.Push(Packet({6, 7}));
  ring.Push(Packet({8, 0xF7}));
  ring.Push(Packet({0x80, 60, 0}));
  EXPECT_EQ(ring.Take(&out), 5u);
  EXPECT_EQ(Bytes(out), (std::vector<std::vector<uint8_t>>{{0x80, 60, 0}}));
  // A message whose rest is still coming when the ring is taken: the rest goes too.
  out.clear();
  ring.Push(Packet({0xF0, 1}));
  for (int i = 0; i < 4; ++i) ring.Push(Packet({2, 3}));
  EXPECT_EQ(ring.Take(&out), 5u);
  EXPECT_TRUE(out.empty());
  ring.Push(Packet({4, 0xF7}));
  ring.Push(Packet({0xC0, 5}));
  EXPECT_EQ(ring.Take(&out), 1u);
  EXPECT_EQ(Bytes(out), (std::vector<std::vector<uint8_t>>{{0xC0, 5}}));
}

// One thread pushes as fast as it can while the other takes: every packet taken is
// whole (its bytes all tell its number) and in order, and none is both taken and lost.
TEST(MidiInputRing, APushingThreadNeverWaitsAndNothingTornIsHandedOver) {
  plat::MidiInputRing ring(64);
  constexpr uint32_t kPackets = 200000;
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    for (uint32_t i = 0; i < kPackets; ++i) {
      plat::MIDIPacket p;
      p.timeStamp = i;
      p.length = 200;
      p.data[0] = 0x90;
      for (int b = 1; b < 200; ++b) p.data[b] = static_cast<uint8_t>((i + b) & 0x7F);
      ring.Push(p);
    }
    done = true;
  });
  std::vector<plat::MIDIPacket> out;
  std::size_t lost = 0, taken = 0;
  int64_t last = -1;
  bool whole = true, ordered = true;
  for (bool finished = false; !finished;) {
    finished = done.load();
    out.clear();
    lost += ring.Take(&out);
    for (const plat::MIDIPacket& p : out) {
      const uint32_t i = static_cast<uint32_t>(p.timeStamp);
      ordered = ordered && static_cast<int64_t>(i) > last;
      last = i;
      whole = whole && p.length == 200;
      for (int b = 1; b < 200 && whole; ++b) whole = p.data[b] == static_cast<uint8_t>((i + b) & 0x7F);
    }
    taken += out.size();
  }
  pusher.join();
  EXPECT_TRUE(whole);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(taken + lost, kPackets);
  EXPECT_EQ(last, kPackets - 1);
}

}  // namespace
