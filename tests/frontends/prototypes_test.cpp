// A sound-object prototype made from the command line: a phrase captured as it is
// played, pasted into the prototype of a terminal, saved with the prototypes
// document, read back with the alphabet that names it, and heard in the MIDI log.

#include <sstream>
#include <string>
#include <vector>

#include "tests/frontends/command_line_fixture.h"

namespace {

class Prototypes : public CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    Put("-ho.riff", "riff\r");
    Put("-gr.riff", "-ho.riff\r\rS --> riff - - riff\r");
    Put("phrase.qmda", "C4 D4 E4\r");
  }
  // The NoteOn lines of a MIDI log ("date: 90 key velocity").
  std::vector<std::string> NoteLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(Slurp(dir + "/" + log));
    for (std::string line; std::getline(in, line);)
      if (line.find(": 9") != std::string::npos) lines.push_back(line);
    return lines;
  }

  // The phrase captured, pasted into riff's prototype and saved in -mi.riff.
  Outcome CaptureRiff() {
    return Quelmor({"--midi-log", "/dev/null", "--answer", "Yes", "--answer", "No", "--answer", "No", "--menu",
                    "Select all", "--menu", "Capture selection", "--menu", "Object prototypes", "--click",
                    "Object Prototypes/Paste", "--click", "Object Prototypes/MIDI sequence", "--menu", "Save",
                    "--answer", "-mi.riff", "-gr.riff", "phrase.qmda"});
  }
};

TEST_F(Prototypes, ACapturedPhraseBecomesAPrototypeThatTheGrammarPlays) {
  Outcome r = CaptureRiff();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string doc = Slurp(dir + "/-mi.riff");
  ASSERT_NE(doc.find("\r<HTML>riff</HTML>\r1\r1\r0\r1000\r"), std::string::npos) << doc;   // MIDI sequence, a 1 s beat

  // The alphabet names its prototypes; the editor lists the code, and the grammar plays it.
  Put("-ho.riff", "-mi.riff\rriff\r");
  r = Quelmor({"--menu", "Object prototypes", "--click", "Prototypes (5)/List MIDI codes", "--dump", "Notice",
               "-gr.riff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("NoteOn#60[1] NoteOff#60[1] NoteOn#62[1] NoteOff#62[1] NoteOn#64[1] NoteOff#64[1]"),
            std::string::npos)
      << r.out;
  r = Quelmor({"--midi-log", "riff.log", "--menu", "Produce items", "--menu", "Play selection", "-gr.riff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(NoteLines("riff.log"),
            (std::vector<std::string>{"2500: 90 3C 20", "3500: 90 3C 00", "3500: 90 3E 20", "4500: 90 3E 00",
                                      "4500: 90 40 20", "5500: 90 40 00", "5500: 90 3C 20", "6500: 90 3C 00",
                                      "6500: 90 3E 20", "7500: 90 3E 00", "7500: 90 40 20", "8500: 90 40 00"}));

  // A page's edit: the duration doubled in place, the document saved again.
  r = Quelmor({"--menu", "Object prototypes", "--field", "Prototypes (5)/9=6000", "--answer", "Yes", "--click",
               "Prototypes (5)/Set duration (ms)", "--menu", "Save", "-gr.riff"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Slurp(dir + "/-mi.riff").find("\r<HTML>riff</HTML>\r"), std::string::npos);
  r = Quelmor({"--midi-log", "riff2.log", "--menu", "Produce items", "--menu", "Play selection", "-gr.riff"});
  const std::vector<std::string> notes = NoteLines("riff2.log");
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(notes[2], "4500: 90 3E 20");   // the second note two seconds after the first
}

// A click at a point of the drawing places the insertion marker there: the edits that
// work at the marker then offer it. A point outside the drawing is a wrong command.
TEST_F(Prototypes, AClickInTheDrawingPlacesTheInsertionMarker) {
  ASSERT_EQ(CaptureRiff().status, 0);
  Put("-ho.riff", "-mi.riff\rriff\r");
  const std::vector<std::string> silence = {"--field", "Prototypes (5)/31=1000", "--answer", "No", "--click",
                                            "Prototypes (5)/Insert silence (ms)", "-gr.riff"};
  const std::string atMarker = "Insert silence at insertion point";
  std::vector<std::string> args = {"--menu", "Object prototypes"};
  args.insert(args.end(), silence.begin(), silence.end());
  Outcome r = Quelmor(args);
  EXPECT_EQ(r.err.find(atMarker), std::string::npos) << r.err;
  args = {"--menu", "Object prototypes", "--click", "Object Prototypes/Drawing@150,60"};
  args.insert(args.end(), silence.begin(), silence.end());
  r = Quelmor(args);
  EXPECT_NE(r.err.find(atMarker), std::string::npos) << r.err;

  r = Quelmor({"--menu", "Object prototypes", "--click", "Object Prototypes/Drawing@287,10", "-gr.riff"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the point lies outside the item, which is 287 by 260"), std::string::npos) << r.err;
}

TEST_F(Prototypes, ARefusedValueFailsTheRunInThePagesWords) {
  Put("-ho.riff", "riff\r");
  const Outcome r = Quelmor({"--answer", "No", "--menu", "Object prototypes", "--field", "Prototypes (5)/17=10",
                             "--field", "Prototypes (5)/16=200", "--click", "Prototypes (5)/Set velocities",
                             "-gr.riff"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Velocity range is 0..127. Can't accept 200"), std::string::npos) << r.err;
}

}  // namespace
