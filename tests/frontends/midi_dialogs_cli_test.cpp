// The MIDI dialogs from the command line: the MIDI filter's boxes, as the messages
// received are passed through or not, and the General MIDI program dialog, whose
// program changes and test melody the MIDI log shows.

#include <sstream>

#include "tests/frontends/command_line_fixture.h"

namespace {

// The lines of a MIDI log whose status is not a controller, pitch bend or pressure
// reset (those of the test melody's start).
std::string WithoutResets(const std::string& log, int* resets) {
  std::istringstream in(log);
  std::string out;
  *resets = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    const char kind = colon != std::string::npos && colon + 2 < line.size() ? line[colon + 2] : '?';
    if (kind == 'B' || kind == 'D' || kind == 'E') ++*resets;
    else out += line + "\n";
  }
  return out;
}

TEST_F(CommandLine, TheFilterBoxesDecideWhatIsPassedThrough) {
  Put("in.log", "100: B0 07 64\n200: 90 3C 40\n300: 80 3C 40\n");
  const struct {
    std::vector<std::string> clicks;
    const char* passed;
    const char* err;
  } cases[] = {
      {{}, "", ""},
      {{"MIDI filter/Control change: Pass"}, "100: B0 07 64\n", ""},
      {{"MIDI filter/Control change: Pass", "MIDI filter/NoteOn and NoteOff: Pass"},
       "100: B0 07 64\n200: 90 3C 40\n300: 80 3C 40\n", ""},
      // Not received, not passed: the pass-through of the notes goes with their reception.
      {{"MIDI filter/NoteOn and NoteOff: Pass", "MIDI filter/NoteOn and NoteOff: Receive"}, "",
       "quelmor: alert \"You disabled the reception of NoteOn's. Most MIDI data received by QM2 is now "
       "meaningless\" -> OK (default)\n"},
      {{"MIDI filter/Receive all, pass all"}, "100: B0 07 64\n200: 90 3C 40\n300: 80 3C 40\n", ""},
      // The MIDI devices dialog opens the filter; its other clicks are its own.
      {{"MIDI devices/MIDI filter...", "MIDI filter/Control change: Pass", "MIDI devices/OK"}, "100: B0 07 64\n", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--midi-log", "tmp/t.log", "--midi-in-log", "in.log"};
    for (const std::string& click : c.clicks) args.insert(args.end(), {"--click", click});
    const Outcome r = Quelmor(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    // What is not the start's reset of the controllers, at 0, was passed through.
    std::istringstream log(Slurp(dir + "/tmp/t.log"));
    std::string passed;
    for (std::string line; std::getline(log, line);)
      if (line.rfind("0: ", 0) != 0) passed += line + "\n";
    EXPECT_EQ(passed, c.passed) << (c.clicks.empty() ? "" : c.clicks.back());
  }
}

// The same program chosen twice: its program change is sent twice, 500 ms apart, and
// the second time the test melody plays (one note: nobody clicks for more). The
// orchestra saved then names the program.
TEST_F(CommandLine, AProgramChosenTwicePlaysTheTestMelody) {
  const Outcome r = Quelmor({"--midi-log", "tmp/t.log", "--menu", "MIDI orchestra", "--click", "MIDI programs/41",
                             "--click", "MIDI programs/41", "--click", "MIDI orchestra/Save as...", "--answer",
                             RealDir() + "/-or.mine"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, InDir("quelmor: alert \"Playing test on MIDI channel 1… (Click to stop)\" -> OK (default)\n"
                         "quelmor: save dialog \"Save file as:\" (MIDI orchestra, default name \"untitled.qmor\") -> "
                         "{dir}/-or.mine (answered)\n",
                         RealDir()));
  int resets = 0;
  EXPECT_EQ(WithoutResets(Slurp(dir + "/tmp/t.log"), &resets),
            "0: C0 28\n"          // program 41, Violin, on channel 1
            "500: C0 28\n"        // the same again
            "1900: 90 45 3C\n"    // the test melody's note, three tenths of a beat
            "2200: 90 45 00\n");
  EXPECT_EQ(resets, 16 * 6);   // the controllers of the 16 channels reset before the melody
  const std::string saved = Slurp(dir + "/-or.mine");
  EXPECT_NE(saved.find("\r16\r41 Violin\r0 [unknown instrument]\r"), std::string::npos) << saved;
}

TEST_F(CommandLine, TheProgramDialogRefuses) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--menu", "MIDI orchestra", "--field", "MIDI programs/Channel=17", "--click", "MIDI programs/5"},
       "quelmor: alert \"MIDI channel range is 1..16. Can't accept 17\" -> OK (default)\n"
       "quelmor: 'MIDI programs/5': MIDI channel range is 1..16. Can't accept 17\n"},
      {{"--menu", "Real-time MIDI", "--click", "MIDI programs/Test"},
       "quelmor: alert \"MIDI output is off,  Check the Drivers menu.\" -> OK (default)\n"
       "quelmor: 'MIDI programs/Test' did not complete\n"},
      {{"--menu", "Real-time MIDI", "--click", "MIDI channels/3"},
       "quelmor: alert \"MIDI output is off,  Check the Drivers menu.\" -> OK (default)\n"
       "quelmor: 'MIDI channels/3' did not complete\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--midi-log", "tmp/t.log"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = Quelmor(args);
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
