// Scripts from the command line: --do LINE, a script document run and checked by
// the menu commands, and the start-up and shut-down scripts, each failure told with
// the file, the line and why, and failing the run.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/midi_file_check.h"
#include "tests/support/qm_test.h"

namespace {

using namespace cli_test;

const std::string kHeader = "// Quelmor version QM2.9.8\r// Script file saved as '+sc.x'.\r";

TEST_F(CommandLine, DoRunsScriptLines) {
  Put("-gr.x", "S --> C4 D4 E4\r");
  Outcome r = Quelmor({"--do", "Load file -gr.x", "--do", "Produce items", "--do", "Improvize off", "--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 D4 E4\n");
  EXPECT_EQ(r.err, "");
  r = Quelmor({"--do", "Load project -gr.x", "--do", "Produce items", "--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 D4 E4\n");
  // A line that names nothing is a wrong command: nothing runs.
  r = Quelmor({"--do", "Produce items", "--do", "Produce itemz", "--dump", "Data", "-gr.x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: --do 'Produce itemz': no script instruction or menu command begins it\n");
  // A line that fails fails the run, saying why; the commands after it don't run.
  r = Quelmor({"--do", "MIDI channel 17", "--do", "Produce items", "--dump", "Data", "-gr.x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: 'MIDI channel 17': Number out of range [1..16]\n");
  // Numbers go out as bytes; a number that is no byte sends nothing and fails the run.
  r = Quelmor({"--midi-log", "bytes.log", "--do", "Send MIDI hexadecimal 90 3C 40", "--do",
               "Send MIDI decimal 144 62 300", "--do", "MIDI program 5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: 'Send MIDI decimal 144 62 300': Can't send 300 as MIDI data.\n");
  const std::string bytes = Slurp(dir + "/bytes.log");
  EXPECT_NE(bytes.find("0: 90\n0: 3C\n0: 40\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(": 3E"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(": C0"), std::string::npos) << bytes;
  // An interaction binding is made from the command line too.
  r = Quelmor({"--do", "IN Derive further C4 channel 1", "-gr.x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A script document opens into the Script window; "Execute script" runs it: its item
// is seen in the Data window and its MIDI messages in the log.
TEST_F(CommandLine, AScriptDocumentRunsFromTheExecuteCommand) {
  Put("-gr.x", "S --> C4 D4 E4\r");
  Put("+sc.play", kHeader + "Load file -gr.x\rMIDI controller 7 value 100 channel 1\rMIDI program 5\r"
                            "Produce items\r");
  const Outcome r =
      Quelmor({"--midi-log", "log.txt", "--menu", "Execute script", "--dump", "Data", "--dump", "Script", "+sc.play"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 D4 E4\nLoad file -gr.x\nMIDI controller 7 value 100 channel 1\nMIDI program 5\nProduce items\n");
  EXPECT_EQ(r.err, "quelmor: question \"Running script ‘+sc.play’ Execute step by step ?\" -> No (default)\n");
  const std::string log = Slurp(dir + "/log.txt");
  EXPECT_NE(log.find(": B0 07 64\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": C0 04\n"), std::string::npos) << log;
}

TEST_F(CommandLine, AFailingScriptFailsTheRunWithItsLine) {
  Put("-gr.x", "S --> C4\r");
  Put("+sc.bad", kHeader + "Load file -gr.x\rProduce itemz\rProduce items\r");
  const Outcome r = Quelmor({"--menu", "Execute script", "--dump", "Data", "+sc.bad"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: question \"Running script ‘+sc.bad’ Execute step by step ?\" -> No (default)\n"
                   "quelmor: 'Execute script': the Script window (‘+sc.bad’), line 2: ‘Produce itemz’: no script "
                   "instruction or menu command begins it\n");
}

// The check goes through every line and tells each that is wrong; the file is left as
// it was.
TEST_F(CommandLine, CheckScriptTellsEveryWrongLine) {
  const std::string text = kHeader + "Wait 10 ms\rProduce itemz\rMIDI channel 0\rImprovize on\r";
  Put("+sc.check", text);
  Outcome r = Quelmor({"--menu", "Check script", "--dump", "Trace", "+sc.check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, ">>> Script aborted on: Produce itemz\n\nNumber out of range [1..16]\n>>> Script aborted on: MIDI "
                   "channel 0\n");
  EXPECT_EQ(r.err, "quelmor: alert \"Syntax errors have been reported in the ‘Trace’ window\" -> OK (default)\n"
                   "quelmor: 'Check script': the script check found errors (see the Trace window)\n");
  EXPECT_EQ(Slurp(dir + "/+sc.check"), text);
  Put("+sc.good", kHeader + "Wait 10 ms\rImprovize on\r");
  r = Quelmor({"--menu", "Check script", "+sc.good"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quelmor: alert \"Script syntax is OK. (Smooth execution is not certified)\" -> OK (default)\n");
}

// A plain launch (no document) runs the start-up script; the session ends with the
// shut-down script. A script that is not one, or a line that is no command, is told.
TEST_F(CommandLine, TheStartUpAndShutDownScriptsAreToldWhenTheyFail) {
  fs::create_directories(dir + "/config/Quelmor");
  Put("-gr.x", "S --> C4 D4\r");
  Put("config/Quelmor/+sc.startup", kHeader + "Load file -gr.x\rProduce items\r");
  Outcome r = Quelmor({"--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 D4\n");
  Put("config/Quelmor/+sc.startup", kHeader + "Produce itemz\r");
  r = Quelmor({"--dump", "Data"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: script ‘+sc.startup’, line 3: ‘Produce itemz’: no script instruction or menu command "
                   "begins it\n");
  fs::remove(dir + "/config/Quelmor/+sc.startup");
  Put("config/Quelmor/+sc.shutdown", "Produce items\r");
  r = Quelmor({"--dump", "Data", "-gr.x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: ‘+sc.shutdown’ is not a script file: its first line is not “// Quelmor version …”\n");
}


// A script sets the tempo, makes a MIDI file and produces an item into it; a strict
// reader finds the tempo and the notes at the dates the tempo gives them.
TEST_F(CommandLine, AScriptWritesItsItemAtItsTempoIntoAMidiFile) {
  if (!HaveMido()) GTEST_SKIP() << "python3-mido is not installed: the MIDI file is not read back";
  Put("-gr.x", "S --> C4 D4 E4\r");
  // Without real-time output the item goes straight into the file.
  Put("+sc.tempo", kHeader + "Metronome 120 beats in 60 seconds\rNew MIDI file tempo.mid\rMIDI file output on\r"
                             "MIDI output off\rLoad file -gr.x\rProduce items\rPlay selection in window Data\r"
                             "MIDI file output off\r");
  const Outcome r = Quelmor({"--midi-log", "log.txt", "--answer", "No", "--answer", "tempo.mid", "--menu",
                             "Execute script", "+sc.tempo"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listing = dir + "/tmp/listing";
  const std::string script = std::string(QM_SOURCE_DIR) + "/tests/soundobjects/midi_listing.py";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + dir + "/tempo.mid >" + listing + " 2>&1").c_str()), 0)
      << Slurp(listing);
  std::istringstream in(Slurp(listing));
  std::string shown;
  for (std::string line; std::getline(in, line);)
    if (line.find("set_tempo") != std::string::npos || line.find("note_on") != std::string::npos) shown += line + "\n";
  EXPECT_EQ(shown,
            "0 0.000 meta set_tempo tempo=500000\n"
            "0 0.000 note_on channel=0 note=60 velocity=64\n"
            "500 500.000 note_on channel=0 note=60 velocity=0\n"
            "500 500.000 note_on channel=0 note=62 velocity=64\n"
            "1000 1000.000 note_on channel=0 note=62 velocity=0\n"
            "1000 1000.000 note_on channel=0 note=64 velocity=64\n"
            "1500 1500.000 note_on channel=0 note=64 velocity=0\n")
      << r.err;
  ExpectReadBackAlike(dir + "/tempo.mid");
}

// The prototypes document that a script loads gives the terminals of the grammar
// their MIDI code.
TEST_F(CommandLine, AScriptLoadsThePrototypesThatTheGrammarPlays) {
  Put("-ho.riff", "riff\r");
  Put("-gr.riff", "-ho.riff\r\rS --> riff\r");
  Put("phrase.qmda", "C4 D4\r");
  Outcome r = Quelmor({"--midi-log", "/dev/null", "--answer", "Yes", "--answer", "No", "--answer", "No", "--menu",
                       "Select all", "--menu", "Capture selection", "--menu", "Object prototypes", "--click",
                       "Object Prototypes/Paste", "--click", "Object Prototypes/MIDI sequence", "--menu", "Save",
                       "--answer", "-mi.riff", "-gr.riff", "phrase.qmda"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Quelmor({"--midi-log", "riff.log", "--do", "Load file -mi.riff", "--do", "Play riff", "-gr.riff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string log = Slurp(dir + "/riff.log");
  EXPECT_NE(log.find(": 90 3E"), std::string::npos) << log << r.err;   // D4: the phrase, not a note of the name
  // A document that isn't there is told, and the run fails.
  r = Quelmor({"--do", "Load file -mi.none", "-gr.riff"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't find ‘-mi.none’. You should check the script."), std::string::npos) << r.err;
}
}  // namespace

namespace {

// Timed input replayed on the virtual source: the start-play key of the interaction
// starts the performance, whose first note follows the key by the set-up time and
// one poll of the input; a line that does not read fails the run before it starts.
TEST_F(CommandLine, TimedInputStartsAPerformance) {
  Put("-in.t", "QM2 script\rIN Start play C4 channel 1\r");
  Put("keys.log", "5000: 90 3C 40\n");
  Outcome r = Quelmor({"--midi-log", "out.log", "--midi-in-log", "keys.log", "--click",
                       "Input and output settings/Synchronize start", "--do", "Play C4", "-in.t"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = Slurp(dir + "/out.log");
  EXPECT_NE(log.find("5710: 90 3C 40\n6710: 90 3C 00\n"), std::string::npos) << log;
  // A wait for MIDI Start ends with the Start that comes, not with one inside a
  // system-exclusive message: the note follows the Start by the same time.
  const auto firstNote = [&](const std::string& input) {
    Put("start.log", input);
    const Outcome run = Quelmor({"--midi-log", "start-out.log", "--midi-in-log", "start.log", "--do", "Wait for Start",
                                 "--do", "Play C4"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string out = Slurp(dir + "/start-out.log");
    const std::size_t at = out.find(": 90 3C 40");
    return at == std::string::npos ? -1L : std::stol(out.substr(out.rfind('\n', at) + 1));
  };
  const long early = firstNote("2000: FA\n"), late = firstNote("2000: F0 7E FA F7\n4000: FA\n");
  EXPECT_GT(early, 2000);
  EXPECT_EQ(late - early, 2000);
  // A synchronisation tag of the item waits for its NoteOn, which comes at 6000.
  Put("-in.w", "QM2 script\rIN Synchro tag W1 E4 channel 1\r");
  Put("tag.log", "6000: 90 40 40\n");
  r = Quelmor({"--midi-log", "tag-out.log", "--midi-in-log", "tag.log", "--do", "Play C4 <<W1>> D4", "-in.w"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Slurp(dir + "/tag-out.log").find("2500: 90 3C 00\n6010: 90 3E 40\n"), std::string::npos);
  // A controller bound to K1, heard while the first item ends, gives the next its velocity.
  Put("-in.k", "QM2 script\rIN Parameter controller K1 20 channel 1\r");
  Put("k.log", "2000: B0 14 64\n");
  r = Quelmor({"--midi-log", "k-out.log", "--midi-in-log", "k.log", "--do", "Play _vel(K1) C4 D4 E4", "--do",
               "Play _vel(K1) C4", "-in.k"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string k = Slurp(dir + "/k-out.log");
  EXPECT_NE(k.find("1500: 90 3C 7F\n"), std::string::npos) << k;
  EXPECT_NE(k.find("6050: 90 3C 4E\n"), std::string::npos) << k;
  // Notes played while notes are typed from the MIDI keyboard are written into the Data window.
  Put("type.log", "1000: 90 3C 40\n1500: 90 3C 00\n2000: 90 3E 40\n");
  r = Quelmor({"--midi-log", "type-out.log", "--midi-in-log", "type.log", "--menu", "Type from MIDI keyboard",
               "--menu", "French note convention", "--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "do3 re3\n");
  Put("bad.log", "5000: 90 3C 40\n60 90\n");
  r = Quelmor({"--midi-log", "out.log", "--midi-in-log", "bad.log", "--do", "Play C4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: the MIDI input log 'bad.log', line 2 '60 90': the date must be followed by ':'\n");
  r = Quelmor({"--midi-in-log", "keys.log", "--do", "Play C4"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
