// The metronome ticks from the command line: the Time base and Tick settings dialogs
// through --field and --click, the ticks they play on their own and mixed into an
// item (the MIDI log, exact dates and bytes), the refusals, and the time base saved
// and read back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/qm_test.h"

namespace {

using namespace cli_test;

// Without the controller resets that begin an item.
std::string Notes(const std::string& log) {
  std::string out;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at + 1);
    if (line.find(": 9") != std::string::npos) out += line;
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return out;
}

TEST_F(CommandLine, ThreeTicksAgainstTwoPlayWhileAScriptWaits) {
  // Cycle 1 plays 3 ticks in 2 beats over 3 cells, cycle 2 a tick a beat over 2 cells.
  const Outcome r = Quelmor({"--midi-log", "out.log", "--field", "Time base/179=3", "--field", "Time base/180=2",
                             "--field", "Time base/59=3", "--field", "Time base/114=2", "--click", "Time base/14",
                             "--click", "Time base/15", "--click", "Time base/68", "--click", "Time base/Play ticks",
                             "--do", "Wait 2100 ms"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir + "/out.log"),
            "500: 90 60 40\n550: 90 60 00\n500: 90 54 40\n550: 90 54 00\n"
            "1166: 90 60 40\n1216: 90 60 00\n1500: 90 54 40\n1550: 90 54 00\n"
            "1833: 90 60 40\n1883: 90 60 00\n"
            "2500: 90 60 40\n2550: 90 60 00\n2500: 90 54 40\n2550: 90 54 00\n");
}

TEST_F(CommandLine, TicksAreMixedIntoAnItemOnItsBeats) {
  // Cell 0 of cycle 1 and cells 1 to 3 of cycle 2 are on at start.
  Outcome r = Quelmor({"--midi-log", "item.log", "--click", "Time base/Play ticks", "--do", "Play C4 D4 E4 F4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Notes(Slurp(dir + "/item.log")),
            "700: 90 3C 40\n700: 90 60 40\n750: 90 60 00\n"
            "1700: 90 3C 00\n1700: 90 3E 40\n1700: 90 54 40\n1750: 90 54 00\n"
            "2700: 90 3E 00\n2700: 90 40 40\n2700: 90 54 40\n2750: 90 54 00\n"
            "3700: 90 40 00\n3700: 90 41 40\n3700: 90 54 40\n3750: 90 54 00\n4700: 90 41 00\n");
  // A muted cycle is not heard.
  r = Quelmor({"--midi-log", "muted.log", "--click", "Time base/Play ticks", "--click", "Time base/Mute", "--do",
               "Play C4 D4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Notes(Slurp(dir + "/muted.log")),
            "700: 90 3C 40\n1700: 90 3C 00\n1700: 90 3E 40\n1700: 90 54 40\n1750: 90 54 00\n2700: 90 3E 00\n");
}

TEST_F(CommandLine, ACellOpenedInTheTickSettingsPlaysItsOwnClick) {
  // An option-click opens cell 1 of cycle 1; a click beyond cycle 2's four cells lengthens it.
  const Outcome r =
      Quelmor({"--midi-log", "own.log", "--click", "Time base/option-14", "--click", "Tick settings/On", "--click",
               "Tick settings/Own values", "--field", "Tick settings/Key=61", "--field", "Tick settings/Channel=2",
               "--field", "Tick settings/Velocity=100", "--click", "Tick settings/OK", "--click", "Time base/73",
               "--answer", "Yes", "--click", "Time base/Play ticks", "--do", "Wait 2000 ms"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("question \"Increase tick cycle to 6 beats ?\" -> Yes (answered)"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(dir + "/own.log"),
            "500: 90 60 40\n550: 90 60 00\n1500: 91 3D 64\n1550: 91 3D 00\n1500: 90 54 40\n1550: 90 54 00\n");
}

TEST_F(CommandLine, BeatsAreMarkedBetweenNotesTypedFromTheKeyboard) {
  Put("type.log", "1000: 90 3C 40\n1100: 90 3C 00\n3200: 90 3E 40\n3300: 90 3E 00\n");
  const Outcome r = Quelmor({"--midi-log", "t.log", "--midi-in-log", "type.log", "--click", "Time base/Play ticks",
                             "--menu", "Type from MIDI keyboard", "--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4.D4\n");
}

TEST_F(CommandLine, RefusedTimeBaseFieldsFailTheRunWithTheirMessage) {
  struct Case {
    const char* field;
    const char* said;
  } cases[] = {
      {"Time base/7=200", "Tick key should be in range 0..127. Can't accept ‘200’"},
      {"Time base/9=17", "Tick channel should be in range 1..16. Can't accept ‘17’"},
      {"Time base/12=0", "Tick velocity should be in range 1..127. Can't accept ‘0’"},
      {"Time base/59=41", "Cycle should be in range 1..40. Can't accept ‘41’"},
      {"Time base/179=1.5", "Can't accept ‘1.5’ in speed ratio. Must be positive integer"},
      {"Time base/180=-2", "Can't accept ‘-2’ in speed ratio. Must be positive integer"},
      {"Time base/2=-3", "Can't accept negative values like ‘-3’"},
      {"Time base/1=2147483647",
       "The time base can't hold ‘2147483647’ beats in ‘0.5’ seconds: the terms of its ratio must stay below 2147483648"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--field", c.field};
    if (std::string(c.field) == "Time base/1=2147483647") args = {"--field", "Time base/2=0.5", "--field", c.field};
    const Outcome r = Quelmor(args);
    EXPECT_EQ(r.status, 1) << c.field;
    EXPECT_NE(r.err.find(std::string("': ") + c.said + "\n"), std::string::npos) << c.field << "\n" << r.err;
  }
  // A fraction of seconds is multiplied out and said.
  const Outcome r = Quelmor({"--field", "Time base/2=3/2", "--field", "Time base/1=1", "--dump", "Message"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Non-integer value ‘3/2’ has been converted.\n");
}

TEST_F(CommandLine, ATimeBaseTypedIntoTheDialogIsSavedAndReadBackIdentical) {
  Outcome r = Quelmor({"--field", "Time base/179=3", "--field", "Time base/180=2", "--field", "Time base/Duration=80",
                       "--field", "Time base/203=Three against two", "--click", "Time base/16", "--click",
                       "Time base/Save as...", "--answer", "-tb.mine"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string saved = Slurp(dir + "/-tb.mine");
  EXPECT_NE(saved.find("\r7\r96\r1\r64\r4\r3\r2\r80\r1\r0\r0\r1\r"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Three against two"), std::string::npos);
  r = Quelmor({"-tb.mine", "--click", "Time base/Save as...", "--answer", "-tb.again"});
  EXPECT_EQ(r.status, 0) << r.err;
  // All but the header's line with the document's name and date.
  const auto body = [](const std::string& t) { return t.substr(t.find('\r', t.find('\r') + 1)); };
  EXPECT_EQ(body(Slurp(dir + "/-tb.again")), body(saved));
}

}  // namespace
