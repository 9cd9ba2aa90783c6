#pragma once
// The one record in which every MIDI message travels inside the system: the players
// build it, the driver sends it and hands received bytes back in it.

#include <cstdint>

// One MIDI message or one raw byte, with a date. Built by the players: time is the
// scheduling date in driver units (Tcurr); the send date in ms travels beside it.
// Read from the input queue: the moment of reception in ms of host time.
struct MIDIEvent {
  int32_t time;
  uint8_t type;     // kRawEvent, kThreeByteEvent or kTwoByteEvent
  uint8_t status;   // channel messages: kind in the high nibble, channel - 1 in the low one
  uint8_t data1;    // key, controller number
  uint8_t data2;    // velocity, controller value; the only byte of a raw record
};
static_assert(sizeof(MIDIEvent) == 8);

// Record types. The value 2 is never produced: loops reading input take it as the end.
inline constexpr uint8_t kRawEvent = 0;         // one byte, in data2
inline constexpr uint8_t kThreeByteEvent = 1;   // status, data1, data2
inline constexpr uint8_t kTwoByteEvent = 3;     // status, data2
inline constexpr uint8_t kEndOfInput = 2;
