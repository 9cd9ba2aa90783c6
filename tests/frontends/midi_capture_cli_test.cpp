// The MIDI capture tools from the command line, fed by timed input (--midi-in-log):
// a time pattern played as rhythm, a recording made a prototype's MIDI code, a
// control's argument typed from what is played, and the synchronisation that the
// Script dialog's Sync records for a script.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"

namespace {

// The capture starts as the run does: what is played comes a second later, so that
// it falls after the input discarded at the start of the capture.
TEST_F(CommandLine, ATimePatternIsPlayedAsRhythm) {
  Put("-gr.walk", "S --> a\r");
  // Four notes, 500, 250 and 250 ms apart; a chord on the last counts once.
  Put("walk.log", "1000: 90 3C 40\n1500: 80 3C 00 90 3E 40\n1750: 90 40 40\n2000: 90 41 40 90 45 40\n");
  const Outcome r = Quelmor({"--midi-log", "out.log", "--midi-in-log", "walk.log", "--answer", "Yes", "--answer",
                             "OK", "--answer", "OK", "--answer", "3=Walk", "--answer", "5=4", "--answer", "OK",
                             "--menu", "Load time pattern...", "--dump", "Grammar", "-gr.walk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "S --> a\n\nWalk --> t1 t2 t3\nTIMEPATTERNS:\nt1 = 2/1  t2 = 1/1  t3 = 1/1  \n------------\n");
}

TEST_F(CommandLine, ARecordingBecomesThePrototypesCode) {
  Put("-ho.riff", "riff\r");
  Put("-gr.riff", "-ho.riff\r\rS --> riff\r");
  // Two NoteOns 200 ms apart, released together 300 ms later under running status;
  // active sensing is no part of the recording.
  Put("rec.log", "1000: 90 3C 40\n1200: 90 3E 40\n1500: 80 3C 00 3E 00 FE\n");
  const Outcome r = Quelmor({"--midi-log", "out.log", "--midi-in-log", "rec.log", "--answer", "No", "--menu",
                             "Object prototypes", "--click", "Prototypes (5)/Record", "--menu", "Save", "--answer",
                             "-mi.riff", "-gr.riff"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each record as date x 256 + byte, the dates from the first byte received.
  const std::string doc = Slurp(dir + "/-mi.riff");
  EXPECT_NE(doc.find("_endCsoundScore_\r12\r144\r60\r64\r51344\r51262\r51264\r128128\r128060\r128000\r128128\r"
                     "128062\r128000\r"),
            std::string::npos)
      << doc;
}

TEST_F(CommandLine, AControlArgumentIsTakenFromWhatIsPlayed) {
  // Typed "(" after "_vel" while notes are typed from the keyboard: each NoteOn that
  // comes writes its velocity there (0x55, then 0x2A).
  Put("vel.log", "1000: 90 3C 55\n1500: 90 3E 2A\n");
  Outcome r = Quelmor({"--midi-log", "out.log", "--midi-in-log", "vel.log", "--menu", "Type from MIDI keyboard",
                       "--do", "Activate window \"Data\"", "--do", "Type C4 _vel(", "--dump", "Data", "--dump",
                       "Message"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 _vel(42\nWaiting for NoteOn message indicating velocity…\n");
  // Without the "(", the notes are typed as notes.
  r = Quelmor({"--midi-log", "out.log", "--midi-in-log", "vel.log", "--menu", "Type from MIDI keyboard", "--do",
               "Activate window \"Data\"", "--do", "Type C4 _vel", "--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 _velC4 D4\n");
}

TEST_F(CommandLine, TheSyncButtonRecordsTheNotePlayed) {
  Put("sync.log", "1000: 91 3E 40\n");
  std::vector<std::string> args = {"--midi-log", "out.log", "--midi-in-log", "sync.log", "--do",
                                   "French note convention", "--click", "Script dialog/REC", "--answer", "Yes",
                                   "--click", "Script dialog/Sync", "--click", "Script dialog/REC", "--dump", "Script"};
  Outcome r = Quelmor(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nFrench note convention\nWait for re3 channel 2 \n"), std::string::npos) << r.out;
  // The recorded wait, replayed, holds the next line until the note comes.
  Put("+sc.sync", "// Quelmor version QM2.9.8\rFrench note convention\rWait for re3 channel 2 \rPlay do3\r");
  Put("late.log", "3000: 91 3E 40\n");
  r = Quelmor({"--midi-log", "late-out.log", "--midi-in-log", "late.log", "--menu", "Execute script", "+sc.sync"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = Slurp(dir + "/late-out.log");
  const std::size_t note = log.find(": 90 3C 40");
  ASSERT_NE(note, std::string::npos) << log;
  EXPECT_GT(std::stol(log.substr(log.rfind('\n', note) + 1)), 3000) << log;
  // A key typed instead.
  args = {"--midi-log", "out.log", "--click", "Script dialog/REC", "--answer", "Yes", "--answer", " ",
          "--click", "Script dialog/Sync", "--click", "Script dialog/REC", "--dump", "Script"};
  r = Quelmor(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nWait for space \n"), std::string::npos) << r.out;
}

}  // namespace
