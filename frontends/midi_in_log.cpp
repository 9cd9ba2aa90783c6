/*
 * Turns text lines of a date and hexadecimal bytes into MIDI input that arrives on a virtual
 * source. ScheduleMidiInLog reads the whole file, has ParseMidiInLog check and sort it, and
 * schedules the lines only when all of them parsed, so one wrong line means no input at all.
 * AddMidiInLogSource has to run first, since the input goes to the source it leaves in gSource.
 */
#include "frontends/midi_in_log.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/midi_virtual.h"

namespace {

plat::MIDIEndpointRef gSource = 0;

constexpr int64_t kLongestDateMs = int64_t{1} << 40;   // some 35 years: no date of a run is later

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseMidiInLog(const std::string& text, std::vector<LoggedInput>* lines, std::string* error) {
  std::istringstream in(text);
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The file is read in binary, so a CR LF ending leaves its CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at == line.size() || line[at] == '#') continue;
    const auto wrong = [&](const char* why) {
      *error = "line " + std::to_string(number) + " '" + line + "': " + why;
      return false;
    };
    LoggedInput entry{0, {}};
    if (!std::isdigit(static_cast<unsigned char>(line[at]))) return wrong("a date in milliseconds must begin it");
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
      entry.ms = entry.ms * 10 + (line[at] - '0');
      // Tested after each digit, so the 64-bit date can't overflow however many digits are
      // written.
      if (entry.ms > kLongestDateMs) return wrong("the date is too late");
      ++at;
    }
    if (at >= line.size() || line[at] != ':') return wrong("the date must be followed by ':'");
    ++at;
    for (;;) {
      while (at < line.size() && line[at] == ' ') ++at;
      if (at == line.size()) break;
      const int hi = HexDigit(line[at]);
      const int lo = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
      // A byte must be followed by a space or the line's end: "90 3C" gives 0x90 and 0x3C, while
      // "903C", a lone "9" and a tab between bytes are refused.
      const bool ends = at + 2 == line.size() || (at + 2 < line.size() && line[at + 2] == ' ');
      if (hi < 0 || lo < 0 || !ends) return wrong("each byte is two hexadecimal digits");
      entry.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      at += 2;
    }
    if (entry.bytes.empty()) return wrong("no bytes follow the date");
    // Good lines are already in *lines when a later one fails, so the result counts only on true.
    lines->push_back(std::move(entry));
  }
  // Input arrives in the order of its dates; lines of one date in the order written.
  std::stable_sort(lines->begin(), lines->end(),
                   [](const LoggedInput& a, const LoggedInput& b) { return a.ms < b.ms; });
  return true;
}

void AddMidiInLogSource() { gSource = plat::vmidi::AddSource("Quelmor MIDI input log"); }

bool ScheduleMidiInLog(const std::string& path, uint64_t zeroNs, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "can't read the MIDI input log '" + path + "'";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<LoggedInput> lines;
  std::string why;
  if (!ParseMidiInLog(text.str(), &lines, &why)) {
    *error = "the MIDI input log '" + path + "', " + why;
    return false;
  }
  // Milliseconds become nanoseconds: a date of 1500 falls at zeroNs + 1500000000.
  for (const LoggedInput& l : lines)
    plat::vmidi::ScheduleInput(gSource, l.bytes, zeroNs + static_cast<uint64_t>(l.ms) * 1000000u);
  return true;
}
