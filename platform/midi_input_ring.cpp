#include "platform/midi_input_ring.h"

#include <algorithm>
#include <cstring>

namespace plat {

MidiInputRing::MidiInputRing(std::size_t slots) {
  std::size_t n = 2;
  while (n < slots) n <<= 1;
  slots_ = std::make_unique<Slot[]>(n);
  mask_ = n - 1;
}

void MidiInputRing::Push(const MIDIPacket& packet) {
  const uint64_t k = pushed_.load(std::memory_order_relaxed);
  Slot& s = slots_[k & mask_];
  // Odd while the slot is written: a taker that reads it now sees the change.
  s.sequence.store(2 * k + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  const uint32_t length = std::min<uint32_t>(packet.length, kMIDIPacketBytes);
  s.timeStamp.store(packet.timeStamp, std::memory_order_relaxed);
  s.length.store(length, std::memory_order_relaxed);
  for (std::size_t w = 0; w * 4 < length; ++w) {
    uint32_t word = 0;
    std::memcpy(&word, packet.data + w * 4, 4);   // within the packet's buffer, a whole number of words
    s.words[w].store(word, std::memory_order_relaxed);
  }
  s.sequence.store(2 * k + 2, std::memory_order_release);
  pushed_.store(k + 1, std::memory_order_release);
}

std::size_t MidiInputRing::Take(std::vector<MIDIPacket>* out) {
  const uint64_t pushed = pushed_.load(std::memory_order_acquire);
  std::size_t lost = 0;
  // Further behind than the ring holds: the oldest are gone.
  if (pushed - taken_ > Capacity()) {
    lost += static_cast<std::size_t>(pushed - Capacity() - taken_);
    taken_ = pushed - Capacity();
    resync_ = true;
  }
  for (; taken_ < pushed; ++taken_) {
    Slot& s = slots_[taken_ & mask_];
    const uint64_t before = s.sequence.load(std::memory_order_acquire);
    MIDIPacket p;
    p.timeStamp = s.timeStamp.load(std::memory_order_relaxed);
    const uint32_t length = std::min<uint32_t>(s.length.load(std::memory_order_relaxed), kMIDIPacketBytes);
    for (std::size_t w = 0; w * 4 < length; ++w) {
      const uint32_t word = s.words[w].load(std::memory_order_relaxed);
      std::memcpy(p.data + w * 4, &word, 4);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    const uint64_t after = s.sequence.load(std::memory_order_relaxed);
    p.length = static_cast<uint16_t>(length);
    // Overwritten by a newer packet before or while it was copied; or, after a loss,
    // the rest of a message whose start is gone.
    const bool torn = before != 2 * taken_ + 2 || after != before;
    if (torn) resync_ = true;
    if (resync_ && !torn && length > 0 && p.data[0] >= 0x80) resync_ = false;
    if (torn || resync_) {
      ++lost;
      continue;
    }
    out->push_back(p);
  }
  return lost;
}

}  // namespace plat
