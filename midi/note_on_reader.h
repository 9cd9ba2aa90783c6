#pragma once

// Reads the NoteOns of MIDI input one byte at a time, across calls: a status byte
// starts a message, a NoteOn's data bytes come in pairs under running status, and
// real-time bytes, which may come between any two bytes, are passed over.
class NoteOnReader {
 public:
  // True when byte completes a NoteOn of a velocity above 0: its key and channel (1..16).
  bool Take(int byte, int* key, int* channel) {
    if (byte >= 0xF8) return false;
    if (byte >= 0x80) {
      status_ = byte < 0xF0 ? byte : 0;
      got_ = false;
      return false;
    }
    if ((status_ & 0xF0) != 0x90) return false;
    if (!got_) {
      data1_ = byte;
      got_ = true;
      return false;
    }
    got_ = false;
    if (byte == 0) return false;
    *key = data1_;
    *channel = (status_ & 0x0F) + 1;
    return true;
  }

 private:
  int status_ = 0, data1_ = 0;
  bool got_ = false;
};
