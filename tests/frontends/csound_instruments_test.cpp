// Csound instruments documents as a user makes and uses them from the command line:
// the example's own instruments and orchestra, an instrument made in the dialog and
// saved, the scores they make rendered by csound, and the refusals of both.

#include "tests/frontends/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

const char kCsound[] = "/usr/bin/csound";

// The score without its last line, which carries the date of the run.
std::string Undated(const std::string& score) {
  return score.substr(0, score.rfind("\r; this score was created by Quelmor QM2 (version QM2.9.8) on Date: ") + 1);
}

class CsoundInstrumentsLine : public CommandLine {
 protected:
  // Renders the score with the orchestra, without sound output: "0 errors in performance".
  void ExpectRendered(const std::string& orchestra, const std::string& score) {
    if (!fs::exists(kCsound)) {
      std::cerr << "csound is not installed: the score is not rendered\n";
      return;
    }
    const std::string out = dir + "/tmp/csound.out";
    EXPECT_EQ(std::system((std::string(kCsound) + " -n " + dir + "/" + orchestra + " " + dir + "/" + score + " >" + out + " 2>&1").c_str()), 0)
        << Slurp(out);
    EXPECT_NE(Slurp(out).find("0 errors in performance"), std::string::npos) << Slurp(out);
  }
  Outcome WriteScore(const std::string& grammar) {
    return Quelmor({"--menu", "Write Csound score", "--answer", "Csound score=out.sco", "--menu", "Produce items",
                    "--menu", "Play selection", grammar});
  }
};

// The example of the README: its grammar names its instruments document, whose two
// instruments and their parameter mappings make the score; its orchestra renders it.
TEST_F(CsoundInstrumentsLine, TheExampleMakesAScoreThatCsoundRenders) {
  for (const char* name : {"-gr.csound", "-cs.csound", "csound.orc"})
    fs::copy_file(std::string(QM_SOURCE_DIR) + "/examples/csound/" + name, dir + "/" + name);
  const Outcome r = WriteScore("-gr.csound");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: save dialog \"Save file as:\" (Csound score, default name \"csound.sco\") -> out.sco (answered)\n"
            "quelmor: question \"Play again ?\" -> No (default)\n");
  // The flute's volume mapped onto 0..0.4 with its pitchbend arguments; the bell in
  // cycles per second, its brightness a further parameter of its own.
  EXPECT_EQ(Undated(Slurp(dir + "/out.sco")),
            "; Csound score\rf1 0 4096 10 1 ; a sine for the bell\r\r"
            "t 0.000 60.000\r"
            "i1 0.000 1.000 8.00 0.280 0.280 0.000 0.000 0.000 0.000 ; C4\r"
            "i1 1.000 1.000 8.02 0.280 0.280 0.000 0.000 0.000 0.000 ; D4\r"
            "i1 2.000 1.000 8.04 0.280 0.280 0.000 0.000 0.000 0.000 ; E4\r"
            "i1 3.000 1.000 8.07 0.280 0.280 0.000 0.000 0.000 0.000 ; G4\r"
            "i2 4.000 1.000 523.25 0.359 1.000 ; C5\r"
            "i2 5.000 1.000 392.00 0.359 1.000 ; G4\r"
            "i2 6.000 1.000 329.63 0.359 6.000 ; E4\r"
            "i2 7.000 1.000 261.63 0.359 6.000 ; C4\r"
            "s\re\r");
  ExpectRendered("csound.orc", "out.sco");
  // A script loads it too.
  const Outcome loaded = Quelmor({"--do", "Load file -cs.csound", "--menu", "Csound instruments", "--click",
                                  "Csound instruments/>>", "--click", "Csound instruments/Profile", "--dump", "Trace"});
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.out.rfind("••• Instrument #2 = bell •••\n", 0), 0u) << loaded.out;
}

// An instrument typed into the dialog, saved, named by a grammar and played, as the
// README does it.
TEST_F(CsoundInstrumentsLine, AnInstrumentMadeInTheDialogIsSavedAndPlayed) {
  const auto field = [](const std::string& f) { return "Csound instruments/" + f; };
  std::vector<std::string> args = {"--menu", "Csound instruments"};
  for (const char* f : {"Instrument #=3", "Name=pluck", "Pitchbend range (cents)=200", "Pitchbend Start=",
                        "Pitchbend End=", "Pitchbend Table=", "Volume End=", "Volume Table=", "Volume y1=0",
                        "Volume y2=0.2", "Volume y3=0.5", "Default MIDI channel=1", "Number of arguments=",
                        "Csound orchestra file=pluck.orc"})
    for (const std::string& a : {std::string("--field"), field(f)}) args.push_back(a);
  for (const char* a : {"--click", "Csound instruments/cps", "--click", "Csound instruments/Save as...", "--answer",
                        "-cs.pluck"})
    args.push_back(a);
  Outcome r = Quelmor(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: save dialog \"Save file as:\" (Csound instruments, default name \"untitled.qmcs\") -> -cs.pluck "
            "(answered)\n");
  const std::string doc = Slurp(dir + "/-cs.pluck");
  // Channel 1 plays instrument 3, of 5 arguments, its pitch in cycles per second.
  EXPECT_NE(doc.find("\r16\r3\r-1\r"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\r<HTML>pluck.orc</HTML>\r1\r<HTML>pluck</HTML>\r\r5\r3\r-1\r-1\r-1\r4\r2\r200.0000\r"),
            std::string::npos)
      << doc;

  // Opened again, its profile tells what was typed.
  r = Quelmor({"--menu", "Csound instruments", "--click", "Csound instruments/Profile", "--dump", "Trace",
               "./-cs.pluck"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"••• Instrument #3 = pluck •••\n", "\nCsound orchestra file = pluck.orc\n",
                           "\nAssigned by default to MIDI channel 1\n", "\n5 arguments defined for this instrument\n",
                           "\nPitch format = cycles per second (CPS)\n", "\nPitchbend range = 200 cents\n",
                           "\nVolume mapping (linear):\n0 <-> 0\n64 <-> 0.20\n127 <-> 0.50\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  // The example's grammar and orchestra, beside it.
  for (const char* name : {"-gr.pluck", "pluck.orc"})
    fs::copy_file(std::string(QM_SOURCE_DIR) + "/examples/csound/" + name, dir + "/" + name);
  r = WriteScore("-gr.pluck");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Undated(Slurp(dir + "/out.sco")),
            "; Csound score\rf1 0 256 10 1 ; This table may be changed\r\r"
            "t 0.000 60.000\r"
            "i3 0.000 1.000 261.63 0.359 ; C4\r"
            "i3 1.000 1.000 329.63 0.359 ; E4\r"
            "i3 2.000 1.000 392.00 0.359 ; G4\r"
            "s\re\r");
  ExpectRendered("pluck.orc", "out.sco");
}

TEST_F(CsoundInstrumentsLine, RefusalsFailTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  Put("-cs.twelve", "// Quelmor version QM2.9.8\r// Csound instruments file saved as '-cs.twelve'\r12\r");
  Put("-cs.empty", "");
  Put("-gr.t", "-cs.twelve\rS --> C4\r");
  const std::vector<Case> cases = {
      {{"--menu", "Csound instruments", "--field", "Csound instruments/Pitch argument=2"},
       "quelmor: alert \"Argument 2 is reserved for timing. Use minimum 4\" -> OK (default)\n"
       "quelmor: 'Csound instruments/Pitch argument=2': Argument 2 is reserved for timing. Use minimum 4\n"},
      {{"--menu", "Csound instruments", "--field", "Csound instruments/Instrument #=1", "--field",
        "Csound instruments/Name=flute", "--field", "Csound instruments/Default MIDI channel=17"},
       "quelmor: alert \"Default channel should be in range 1..16. Can't accept 17\" -> OK (default)\n"
       "quelmor: 'Csound instruments/Default MIDI channel=17': Default channel should be in range 1..16. Can't "
       "accept 17\n"},
      {{"--do", "Load file -cs.twelve"},
       "quelmor: alert \"This file is empty or in an unknown format\" -> OK (default)\n"
       "quelmor: 'Load file -cs.twelve': ‘-cs.twelve’: This file is empty or in an unknown format\n"},
      {{"-gr.t"},
       "quelmor: alert \"This file is empty or in an unknown format\" -> OK (default)\n"
       "quelmor: ‘-cs.twelve’: This file is empty or in an unknown format\n"},
      {{"--menu", "Csound instruments", "--click", "Csound instruments/Open...", "--answer", dir + "/-cs.empty"},
       "quelmor: open dialog \"Select a file:\" -> " + dir + "/-cs.empty (answered)\n"
       "quelmor: alert \"This file is empty or in an unknown format\" -> OK (default)\n"
       "quelmor: 'Csound instruments/Open...': ‘-cs.empty’: This file is empty or in an unknown format\n"},
  };
  for (const Case& c : cases) {
    const auto before = Files();
    const Outcome r = Quelmor(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Files(), before);
  }
}

}  // namespace
