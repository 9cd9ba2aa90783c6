#pragma once
// The ring by which a back end's real-time thread hands received packets to the main
// thread without a lock: the thread pushes, never waiting and never allocating; the
// main thread takes what is there. A full ring loses its oldest packets, as the
// driver's input queue loses its oldest bytes: the newest are kept, and what is taken
// after a loss begins at a packet whose first byte is a status byte, so that no
// orphan data bytes (the rest of a lost system-exclusive message) come first.
//
// Each slot carries a sequence number that the pusher makes odd while it writes and
// even when the packet is whole; the taker copies a slot and keeps it only when the
// number was the packet's own, even, before and after the copy. A slot overwritten
// meanwhile is counted as lost.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/midi_endpoints.h"

namespace plat {

class MidiInputRing {
 public:
  explicit MidiInputRing(std::size_t slots);   // rounded up to a power of two, at least 2

  // The real-time thread (one only): the packet goes in; a full ring drops its oldest.
  void Push(const MIDIPacket& packet);

  // The main thread (one only): appends the packets pushed since the last call, in
  // order, to *out. The number of packets lost since the last call.
  std::size_t Take(std::vector<MIDIPacket>* out);

  std::size_t Capacity() const { return mask_ + 1; }

 private:
  static constexpr std::size_t kWords = (kMIDIPacketBytes + 3) / 4;
  struct Slot {
    std::atomic<uint64_t> sequence{0};
    std::atomic<uint64_t> timeStamp{0};
    std::atomic<uint32_t> length{0};
    std::atomic<uint32_t> words[kWords] = {};
  };

  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_;
  std::atomic<uint64_t> pushed_{0};   // packets pushed since the start; written by the pusher only
  uint64_t taken_ = 0;                // the taker's next packet
  bool resync_ = false;               // after a loss: skip to a packet that begins with a status byte
};

}  // namespace plat
