#pragma once
// The batch command line's MIDI input log (--midi-in-log FILE, with --midi-log): a
// file of "MS: HEX BYTES" lines, as the MIDI log writes them, replayed as input
// arriving on a virtual source at those dates of the log's clock (ms from the
// driver clock's first start), so that timed input steers a run. Lines that are empty
// or begin with '#' are passed over.

#include <cstdint>
#include <string>
#include <vector>

// One line: its date (ms) and its bytes.
struct LoggedInput {
  int64_t ms;
  std::vector<uint8_t> bytes;
};

// Reads the lines of text: true with *lines, else false with the line that is wrong
// and why in *error.
bool ParseMidiInLog(const std::string& text, std::vector<LoggedInput>* lines, std::string* error);

// The virtual source the input comes from, made before the driver signs in so that
// the driver listens to it.
void AddMidiInLogSource();
// Reads the file and schedules its lines on the source, dated from zeroNs (host ns
// at which the log's clock reads 0): false with the reason in *error.
bool ScheduleMidiInLog(const std::string& path, uint64_t zeroNs, std::string* error);
