#pragma once
// One bounded cursor for every binary format the program reads (a standard MIDI
// file first). Every read checks first that its bytes are there: at the end the
// read gives false, leaves the output and the position as they were, and the
// reader tells one clear error for it. No read ever goes past the bytes given.
// A part of the bytes (a chunk whose length the data tells) is read through a
// cursor of its own, bounded by that length and by the bytes that remain.

#include <cstddef>
#include <cstdint>

class ByteCursor {
 public:
  ByteCursor() = default;
  ByteCursor(const unsigned char* data, std::size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

  std::size_t Position() const { return pos_; }               // bytes read so far
  std::size_t Remaining() const { return size_ - pos_; }      // bytes still there
  bool AtEnd() const { return pos_ >= size_; }

  // The next byte: false at the end.
  bool Byte(uint8_t* out) {
    if (pos_ >= size_) return false;
    *out = data_[pos_++];
    return true;
  }
  // The next byte without reading it: false at the end.
  bool Peek(uint8_t* out) const {
    if (pos_ >= size_) return false;
    *out = data_[pos_];
    return true;
  }
  // n bytes (1 to 4) as one number, the highest first: false when fewer remain.
  bool BigEndian(int n, uint32_t* out) {
    if (n < 1 || n > 4 || Remaining() < static_cast<std::size_t>(n)) return false;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    *out = v;
    return true;
  }
  // n bytes in place: false when fewer remain.
  bool Bytes(std::size_t n, const unsigned char** out) {
    if (Remaining() < n) return false;
    *out = data_ + pos_;
    pos_ += n;
    return true;
  }
  // Passes over n bytes: false when fewer remain (nothing passed over then).
  bool Skip(std::size_t n) {
    if (Remaining() < n) return false;
    pos_ += n;
    return true;
  }
  // A cursor over the next n bytes, or over what remains when fewer do (*whole is
  // then false); this cursor goes past them.
  ByteCursor Part(std::size_t n, bool* whole) {
    *whole = n <= Remaining();
    const std::size_t k = *whole ? n : Remaining();
    ByteCursor part(data_ + pos_, k);
    pos_ += k;
    return part;
  }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};
