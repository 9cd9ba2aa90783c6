#pragma once
// The MIDI input queue: a ring of received bytes, each with its time of reception,
// written by the driver's read callback on the driver thread and read by the main
// thread. Every queue variable is guarded by QueueMutex, the only lock of the system.
// A back end whose driver thread is a real-time one (JACK) never takes the lock: it
// hands its packets over through a lock-free ring of its own, which the main thread
// empties into this queue (plat::DeliverMIDIInput).
//
// Front = back with QueueEmpty means empty. An add that makes back reach front drops
// the oldest bytes at once, up to the next status byte, so the ring never holds more
// than QueueSize - 1 unread bytes and never starts with orphan data bytes; the next
// re-initialisation then grows the ring by half. The bytes of one packet are always
// contiguous.

#include <pthread.h>

#include <cstdint>

#include "midi/midi_event.h"
#include "platform/midi_endpoints.h"

// One received byte.
struct InputQueueEntry {
  uint64_t time;   // ms of host time at which the packet was stamped
  int32_t byte;    // 0..255
  int32_t spare;   // always 0
};

inline constexpr int32_t kInitialQueueSize = 5000;

extern pthread_mutex_t QueueMutex;
extern InputQueueEntry* pInputQueue;      // the ring's first entry
extern InputQueueEntry* pInputQueueEnd;   // one past its last
extern InputQueueEntry* pQueueFront;      // the oldest unread entry
extern InputQueueEntry* pQueueBack;       // the next entry to write
extern char QueueEmpty;
extern char QueueOverflowed;              // entries were dropped since the last re-initialisation
extern int32_t QueueSize;                 // entries in the ring

// Main thread: makes the ring of QueueSize entries and empties it. 0, or -108 when
// memory fails.
int CMCreateAndInitQueue();
// Main thread, under the lock: grows the ring after an overflow, then empties it.
// Does nothing when the lock can't be taken.
void CMReInitQueue();
// Replaces the ring by one of QueueSize x 3 / 2 entries (the unread bytes are not
// kept; the caller empties the ring). 0, or -108 with the ring as it was.
int CMResizeQueue();
// Driver thread: queues every byte of the packet under one hold of the lock; the
// packet is lost when the lock can't be taken.
void CMAddEventToQueue(const plat::MIDIPacket& packet);
// Main thread: bytes were lost before they reached the queue (a back end's own ring
// was full): the next re-initialisation grows the queue as after an overflow.
void CMNoteOverflow();
// Main thread: the oldest byte into e (type raw, time, data2), and its whole stamp
// into *p_ms unless null: e->time holds the stamp's low 32 bits only, which wrap
// after 49 days of host time. 1, or 0 when none.
int CMRemoveEventFromQueue(MIDIEvent* e, uint64_t* p_ms = nullptr);
// Frees the ring (start-up begins from none).
void CMDisposeQueue();
