/*
 * Holds incoming MIDI bytes in a ring, each with its time in milliseconds, until they are removed
 * one at a time. The mutex covers the ring, its pointers and its flags. When the ring fills up,
 * the oldest bytes are dropped and the overflow is noted; the next CMReInitQueue then enlarges the
 * ring and empties it.
 */
#include "midi/input_queue.h"

#include <memory>
#include <new>

#include "core/return_code.h"

pthread_mutex_t QueueMutex = PTHREAD_MUTEX_INITIALIZER;
InputQueueEntry* pInputQueue = nullptr;
InputQueueEntry* pInputQueueEnd = nullptr;
InputQueueEntry* pQueueFront = nullptr;
InputQueueEntry* pQueueBack = nullptr;
char QueueEmpty = 1;
char QueueOverflowed = 0;
int32_t QueueSize = kInitialQueueSize;

namespace {

// The ring is shared with the driver thread, so it lives outside the memory layer's
// handles, which only the main thread may touch.
std::unique_ptr<InputQueueEntry[]> gRing;

constexpr int kMemFullErr = -108;

// The end pointer lies one past the last entry, so in a ring of 4 entry 3 is followed by entry 0.
InputQueueEntry* Next(InputQueueEntry* p) { return p + 1 == pInputQueueEnd ? pInputQueue : p + 1; }

void Empty() {
  pQueueFront = pQueueBack = pInputQueue;
  pInputQueueEnd = pInputQueue + QueueSize;
  QueueEmpty = 1;
  QueueOverflowed = 0;
}

}  // namespace

// Allocation is done before the lock is taken, which keeps the other thread's wait short. A size
// grown earlier is used again, unless CMDisposeQueue has reset it.
int CMCreateAndInitQueue() {
  if (QueueSize < 2) QueueSize = kInitialQueueSize;
  std::unique_ptr<InputQueueEntry[]> ring(new (std::nothrow) InputQueueEntry[static_cast<std::size_t>(QueueSize)]);
  if (ring == nullptr) return kMemFullErr;
  if (pthread_mutex_lock(&QueueMutex) != 0) return kMemFullErr;
  gRing = std::move(ring);
  pInputQueue = gRing.get();
  Empty();
  pthread_mutex_unlock(&QueueMutex);
  CMReInitQueue();
  return 0;
}

void CMReInitQueue() {
  if (pthread_mutex_lock(&QueueMutex) != 0) return;
  if (pInputQueue != nullptr) {
    // Must come before Empty, which clears the flag. If the enlargement fails, the old ring and
    // QueueSize are still in place and are used on.
    if (QueueOverflowed) CMResizeQueue();
    Empty();
  }
  pthread_mutex_unlock(&QueueMutex);
}

// The caller must hold QueueMutex, as nothing is locked here. The queued bytes are not copied
// over; a size of 10 becomes 15.
int CMResizeQueue() {
  const int64_t grown = static_cast<int64_t>(QueueSize) * 3 / 2;
  if (grown > INT32_MAX / static_cast<int64_t>(sizeof(InputQueueEntry))) return kMemFullErr;
  std::unique_ptr<InputQueueEntry[]> ring(new (std::nothrow) InputQueueEntry[static_cast<std::size_t>(grown)]);
  if (ring == nullptr) return kMemFullErr;
  gRing = std::move(ring);
  pInputQueue = gRing.get();
  QueueSize = static_cast<int32_t>(grown);
  pQueueFront = pQueueBack = pInputQueue;
  pInputQueueEnd = pInputQueue + QueueSize;
  return 0;
}

void CMAddEventToQueue(const plat::MIDIPacket& packet) {
  const uint64_t ms = packet.timeStamp / 1000000u;
  if (pthread_mutex_lock(&QueueMutex) != 0) return;
  if (pInputQueue == nullptr) {
    pthread_mutex_unlock(&QueueMutex);
    return;
  }
  InputQueueEntry* front = pQueueFront;
  InputQueueEntry* back = pQueueBack;
  for (uint16_t i = 0; i < packet.length && i < plat::kMIDIPacketBytes; ++i) {
    *back = InputQueueEntry{ms, packet.data[i], 0};
    back = Next(back);
    // One entry stays unused, so that equal pointers can mean empty. In a ring of 4 holding 90 3C
    // 40, a new byte 80 brings back round to front; front then passes 90, 3C and 40 and stops at
    // 80, the only byte left.
    if (back == front) {
      // Full: the oldest bytes go, up to a status byte, so no orphan data byte is left
      // in front. With no status byte anywhere the walk stops at back, within one turn.
      front = Next(front);
      while (front != back && front->byte < 0x80) front = Next(front);
      QueueOverflowed = 1;
    }
    QueueEmpty = front == back ? 1 : 0;
  }
  pQueueFront = front;
  pQueueBack = back;
  pthread_mutex_unlock(&QueueMutex);
}

void CMNoteOverflow() {
  if (pthread_mutex_lock(&QueueMutex) != 0) return;
  QueueOverflowed = 1;
  pthread_mutex_unlock(&QueueMutex);
}

int CMRemoveEventFromQueue(MIDIEvent* e, uint64_t* p_ms) {
  if (pthread_mutex_lock(&QueueMutex) != 0) return 0;
  int got = 0;
  if (!QueueEmpty && pQueueFront != pQueueBack && pInputQueue != nullptr) {
    e->type = kRawEvent;
    // The event keeps the low 32 bits of the time; the full value goes out through p_ms when that
    // is given.
    e->time = static_cast<int32_t>(static_cast<uint32_t>(pQueueFront->time));
    if (p_ms != nullptr) *p_ms = pQueueFront->time;
    e->data2 = static_cast<uint8_t>(pQueueFront->byte);
    pQueueFront = Next(pQueueFront);
    if (pQueueFront == pQueueBack) QueueEmpty = 1;
    got = 1;
  }
  pthread_mutex_unlock(&QueueMutex);
  return got;
}

void CMDisposeQueue() {
  if (pthread_mutex_lock(&QueueMutex) != 0) return;
  gRing.reset();
  pInputQueue = pInputQueueEnd = pQueueFront = pQueueBack = nullptr;
  QueueEmpty = 1;
  QueueOverflowed = 0;
  // The growth is forgotten as well, so the next CMCreateAndInitQueue starts from the initial
  // size.
  QueueSize = kInitialQueueSize;
  pthread_mutex_unlock(&QueueMutex);
}
