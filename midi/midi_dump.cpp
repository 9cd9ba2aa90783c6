#include "midi/midi_dump.h"

#include <cstdio>
#include <string>

#include "core/document_io.h"
#include "core/document_lines.h"
#include "platform/files.h"

namespace {
constexpr int kCR = 0;   // the line end of WriteToFile
}  // namespace

ReturnCode WriteMidiDump(int16_t refnum, const MIDIcode* codes, int32_t n) {
  if (n < 0 || (codes == nullptr && n > 0)) return NO;
  int r = WriteToFile(NO, kCR, kMidiDumpTitle, refnum);
  char line[24];
  std::snprintf(line, sizeof line, "%ld", static_cast<long>(n));
  if (r == OK) r = WriteToFile(NO, kCR, line, refnum);
  for (int32_t i = 0; i < n && r == OK; ++i) {
    std::snprintf(line, sizeof line, "%ld", static_cast<long>(codes[i].byte));
    r = WriteToFile(NO, kCR, line, refnum);
  }
  return r;
}

MidiDumpHeader ReadMidiDumpHeader(int16_t refnum, int32_t* p_count, int32_t* p_pos) {
  std::string title;
  const int r = ReadLineText(/*html=*/NO, /*comments=*/NO, refnum, /*skipspaces=*/NO, LineForm::Complete, &title, p_pos);
  if (r != OK && r != STOP) return MidiDumpHeader::Short;
  if (title != kMidiDumpTitle) return MidiDumpHeader::NotADump;
  std::string count;
  if (ReadLineText(/*html=*/NO, /*comments=*/NO, refnum, /*skipspaces=*/YES, LineForm::Trimmed, &count, p_pos) != OK || count.empty() ||
      count.size() > 10)
    return MidiDumpHeader::Short;
  long n = 0;
  for (const char c : count) {
    if (c < '0' || c > '9') return MidiDumpHeader::Short;
    n = n * 10 + (c - '0');
  }
  // Every byte line takes a digit and a line end, but the last one's end: a count
  // the rest of the file can't hold is no count.
  int32_t eof = 0;
  if (plat::GetEOF(refnum, &eof) != 0) return MidiDumpHeader::Short;
  const long room = (static_cast<long>(eof) - *p_pos + 1) / 2;
  if (n > room) return MidiDumpHeader::Short;
  *p_count = static_cast<int32_t>(n);
  return MidiDumpHeader::Read;
}

ReturnCode ReadMidiDumpByte(int16_t refnum, int32_t* p_value, int32_t* p_pos) {
  int value = 0;
  const int r = ReadInteger(refnum, &value, p_pos);
  if (r != OK && r != STOP) return NO;
  *p_value = value;
  return OK;
}
