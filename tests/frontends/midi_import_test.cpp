// A standard MIDI file imported into the prototype shown in the editor, from the
// command line: the click on the editor's button, the file answered to its open
// dialog, and the prototype played to the MIDI log.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"

namespace {

using cli_test::CommandLine;
using cli_test::Outcome;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (const int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Type 0, 480 ticks a beat, 500,000 µs a beat: C4, D4, E4 a beat each, written with
// running status; a second tempo later on.
const std::string kRunningStatus =
    Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
           'M', 'T', 'r', 'k', 0, 0, 0, 33,
           0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo 500,000 µs
           0x00, 0x90, 0x3C, 0x40,                     // C4
           0x83, 0x60, 0x3C, 0x00,                     // a beat later its end, running status
           0x00, 0x3E, 0x40,                           // D4
           0x83, 0x60, 0x3E, 0x00,
           0x00, 0x40, 0x40,                           // E4
           0x83, 0x60, 0x40, 0x00,
           0x00, 0xFF, 0x2F, 0x00});
const std::string kTempoChange = kRunningStatus.substr(0, 21) + Bytes({40}) + kRunningStatus.substr(22, 29) +
                                 Bytes({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) + kRunningStatus.substr(51);

const std::string kAsked =
    "quelmor: question \"Load an existing ‘-mi’ sound-object prototype file ?\" -> No (default)\n"
    "quelmor: question \"Show files other than 'Midi' type ?\" -> No (default)\n"
    "quelmor: open dialog \"Select a file:\" (MIDI file) -> {file} (answered)\n";

std::string Asked(const std::string& file) {
  std::string text = kAsked;
  text.replace(text.find("{file}"), 6, file);
  return text;
}

// The notes of a MIDI log.
std::string Notes(const std::string& log) {
  std::istringstream in(log);
  std::string line, notes;
  while (std::getline(in, line))
    if (line.find(": 9") != std::string::npos || line.find(": 8") != std::string::npos) notes += line + "\n";
  return notes;
}

TEST_F(CommandLine, AMidiFileIsImportedIntoThePrototypeShown) {
  Put("-ho.x", "a b\r");
  Put("-gr.x", "-ho.x\rS --> a b\r");
  Put("song.mid", kRunningStatus);
  const Outcome r = Quelmor({"--click", "Object Prototypes/Import MIDI file...", "--answer", "MIDI file=song.mid",
                             "--menu", "Produce items", "--menu", "Play selection", "--midi-log", "log.txt", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, Asked("song.mid") + "quelmor: question \"Play again ?\" -> No (default)\n");
  // The prototype of "a" plays the file's notes from the start of the performance (the
  // driver starts again at 2.5 s), a beat apart: its reference period is the file's
  // beat, 500 ms, which the item's beat at metronome 60 stretches to 1000 ms.
  const std::string notes =
      "2500: 90 3C 20\n3500: 90 3C 00\n3500: 90 3E 20\n4500: 90 3E 00\n4500: 90 40 20\n5500: 90 40 00\n";
  EXPECT_EQ(Notes(Slurp(dir + "/log.txt")), notes);
  // The same button on page 5 of the editor.
  const Outcome page5 = Quelmor({"--click", "Prototypes (5)/Import MIDI file...", "--answer", "MIDI file=song.mid",
                                 "--menu", "Produce items", "--menu", "Play selection", "--midi-log", "log.txt",
                                 "-gr.x"});
  EXPECT_EQ(page5.status, 0) << page5.err;
  EXPECT_EQ(Notes(Slurp(dir + "/log.txt")), notes);
}

TEST_F(CommandLine, AnImportSaysWhatItMetAndFailsOnAFileItCantRead) {
  Put("-ho.x", "a b\r");
  Put("-gr.x", "-ho.x\rS --> a b\r");
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> answers;
    int status;
    std::string err;
  } cases[] = {
      {"a change of tempo", kTempoChange, {}, 0,
       Asked("song.mid") +
           "quelmor: alert \"This MIDI file contains changes of tempo that were ignored by this import procedure\" -> "
           "OK (default)\n"},
      {"a channel other than 1, forced", kRunningStatus.substr(0, 30) + Bytes({0x92}) + kRunningStatus.substr(31),
       {"--answer", "Preserve=No", "--answer", "Force=5"}, 0,
       Asked("song.mid") +
           "quelmor: question \"Preserve channel information ?\" -> No (answered)\n"
           "quelmor: text entry \"Force to channel…\" -> \"5\" (answered)\n"},
      {"no end of track", kRunningStatus.substr(0, 18) + Bytes({0, 0, 0, 29}) + kRunningStatus.substr(22, 29), {}, 1,
       Asked("song.mid") +
           "quelmor: alert \"This file is incomplete or in a format that QM2 can't read\" -> OK (default)\n"
           "quelmor: 'Object Prototypes/Import MIDI file...': Error on byte #29, track 0. Missing ‘End of track’ "
           "meta-event. May be this file is still open for writing?\n"},
      {"not a MIDI file", "MThx", {}, 1,
       Asked("song.mid") +
           "quelmor: alert \"This file is incomplete or in a format that QM2 can't read\" -> OK (default)\n"
           "quelmor: 'Object Prototypes/Import MIDI file...': Error on byte #0. ‘MThd’ not found…\n"},
  };
  for (const auto& c : cases) {
    Put("song.mid", c.file);
    std::vector<std::string> args = {"--click", "Object Prototypes/Import MIDI file...", "--answer",
                                     "MIDI file=song.mid"};
    args.insert(args.end(), c.answers.begin(), c.answers.end());
    args.push_back("-gr.x");
    const Outcome r = Quelmor(args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

}  // namespace
