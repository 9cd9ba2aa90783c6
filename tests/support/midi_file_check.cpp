/*
 * Lists the messages of one MIDI file twice, through the program's own reader and through a Python
 * script, in one text form so that the two can be compared as strings. ReaderMessages surveys,
 * reads and merges the tracks before printing them; MidoMessages captures the script's output in a
 * temporary file. Failures travel in the returned string, under prefixes that differ, so two
 * failures never compare equal.
 */
#include "tests/support/midi_file_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/memory.h"
#include "soundobjects/midi_file_reader.h"
#include "tests/support/qm_test.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

bool HaveMido() {
  // The static keeps the first answer, so the import is tried at most once per process.
  static const bool have = std::filesystem::exists(kPython) &&
                           std::system((std::string(kPython) + " -c 'import mido' >/dev/null 2>&1").c_str()) == 0;
  return have;
}

std::string ReaderMessages(const std::string& path) {
  const std::string file = Slurp(path);
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  MIDIfileSurvey survey;
  SurveyMIDIfile(bytes, file.size(), &survey);
  if (!survey.Takeable()) return "refused: " + survey.reason;
  Hdl<MIDIstream> tracks = nullptr;
  Hdl<MIDIcode> code = nullptr;
  int32_t count = 0;
  if (ReadMIDItracks(bytes, file.size(), survey, 0, &tracks) != OK || MergeMIDItracks(&tracks, &code, &count) != OK)
    return "refused: out of memory";
  std::string listing;
  char text[32];
  for (int32_t i = 0; i < count; ++i) {
    const MIDIcode& r = (*code)[i];
    // A status byte opens a line and data bytes join it: 90 3C 40 at 0 ms in sequence 1 gives "0
    // 1: 90 3C 40".
    if (r.byte >= 0x80 || i == 0) {
      if (i > 0) listing += "\n";
      std::snprintf(text, sizeof text, "%d %d: %02X", r.time, r.sequence, r.byte);
    } else {
      std::snprintf(text, sizeof text, " %02X", r.byte);
    }
    listing += text;
  }
  if (!listing.empty()) listing += "\n";
  MyDisposeHandle(&code);
  return listing;
}

std::string MidoMessages(const std::string& path) {
  char out[] = "/tmp/quelmor-mido-XXXXXX";
  const int fd = ::mkstemp(out);
  if (fd < 0) return "unreadable: no temporary file";
  ::close(fd);
  const std::string script = std::string(QM_SOURCE_DIR) + "/tests/soundobjects/midi_listing.py";
  // Error output goes to the same file, so after a failure the listing holds what the script
  // reported.
  const int status = std::system((std::string(kPython) + " " + script + " --messages '" + path + "' >" + out +
                                  " 2>&1").c_str());
  std::string listing = Slurp(out);
  std::remove(out);
  return status == 0 ? listing : "unreadable: " + listing;
}

void ExpectReadBackAlike(const std::string& path) {
  if (!HaveMido()) return;
  const std::string ours = ReaderMessages(path);
  EXPECT_EQ(ours.rfind("refused", 0), std::string::npos) << path << ": " << ours;
  EXPECT_EQ(ours, MidoMessages(path)) << path;
}
