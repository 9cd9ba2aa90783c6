// The normalising of a raw MIDI recording: running status written out, system
// exclusive messages kept whole, clocks kept and the other system bytes dropped.

#include <string>
#include <vector>

#include "midi/midi_capture.h"
#include "tests/support/qm_test.h"

namespace {

class MidiCapture : public QmTest {};

// The bytes of a recording, each one millisecond after the one before, starting at 5.
std::vector<MIDIcode> Recording(const std::vector<int>& bytes) {
  std::vector<MIDIcode> raw;
  for (std::size_t i = 0; i < bytes.size(); ++i) raw.push_back(MIDIcode{static_cast<int32_t>(5 + i), bytes[i], 0});
  return raw;
}

std::string Listing(const std::vector<MIDIcode>& codes, int32_t n) {
  std::string out;
  for (int32_t i = 0; i < n; ++i)
    out += std::to_string(codes[static_cast<std::size_t>(i)].time) + ":" +
           std::to_string(codes[static_cast<std::size_t>(i)].byte) + " ";
  return out;
}

TEST_F(MidiCapture, ARecordingIsNormalised) {
  const struct {
    const char* what;
    std::vector<int> bytes;
    const char* expanded;   // relative times
  } cases[] = {
      {"running status", {0x90, 0x3C, 0x40, 0x3E, 0x40}, "1:144 1:60 2:64 3:144 3:62 4:64 "},
      {"a clock stays, active sensing goes", {0xF8, 0xFE, 0xC0, 5, 6}, "0:248 3:192 3:5 4:192 4:6 "},
      {"a system exclusive message whole, its status cleared", {0xF0, 1, 2, 0xF7, 3}, "0:240 1:1 2:2 3:247 "},
      {"a message cut before its last byte", {0xB0, 7}, ""},
      {"data without a status", {1, 2, 0x80, 60, 0}, "3:128 3:60 4:0 "},
  };
  for (const auto& c : cases) {
    const std::vector<MIDIcode> raw = Recording(c.bytes);
    std::vector<MIDIcode> out(3 * raw.size());
    int32_t n = -1;
    EXPECT_EQ(FormatMIDIstream(raw.data(), static_cast<int32_t>(raw.size()), out.data(), 1,
                               static_cast<int32_t>(out.size()), &n, 1),
              1)
        << c.what;
    EXPECT_EQ(Listing(out, n), c.expanded) << c.what;
  }
  // Without expanding every byte is copied; a time that goes back is raised; too little room fails.
  std::vector<MIDIcode> raw = Recording({0x90, 60, 64});
  raw[2].time = 1;
  std::vector<MIDIcode> out(3);
  int32_t n = 0;
  EXPECT_EQ(FormatMIDIstream(raw.data(), 3, out.data(), 0, 3, &n, 0), 1);
  EXPECT_EQ(Listing(out, n), "5:144 6:60 6:64 ");
  EXPECT_EQ(FormatMIDIstream(raw.data(), 3, out.data(), 0, 2, &n, 0), 0);
}

}  // namespace
