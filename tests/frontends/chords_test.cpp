// The glossary's chords and the note names: an item reads a note name as that note,
// before any variable, whatever else the item holds.

#include <sstream>

#include "tests/frontends/command_line_fixture.h"

namespace {

namespace fs = std::filesystem;

// The keys of the NoteOn messages (of a velocity above 0) of a MIDI log, in order.
std::vector<int> NotesOn(const std::string& log) {
  std::vector<int> keys;
  std::istringstream in(log);
  for (std::string date, status, key, velocity; in >> date >> status;) {
    if (status.size() != 2 || status[0] != '9') {
      std::getline(in, date);   // the rest of the line
      continue;
    }
    in >> key >> velocity;
    if (velocity != "00") keys.push_back(std::stoi(key, nullptr, 16));
  }
  return keys;
}

// A glossary variable named like a note is never the glossary's: the compiler says so
// for each, and the note plays alike in an item with variables and in one without.
TEST_F(CommandLine, AGlossaryVariableThatIsANoteNamePlaysAsTheNote) {
  Put("-gl.t", "C7 --> {C3, E3, G3, Bb3}\rG7 --> {G3, B3, D4, F4}\rDm7 --> {D3, F3, A3, C4}\r");
  const std::string alert =
      "quelmor: alert \"These glossary variables are note names, which items read as notes, so their definitions "
      "are never used: C7 G7\" -> OK (default)\n";
  const std::string trace =
      "‘C7’ is the name of a note, which items read as that note: the glossary's definition of it is never used\n"
      "‘G7’ is the name of a note, which items read as that note: the glossary's definition of it is never used\n";
  constexpr int kC7 = 96, kG7 = 103;
  const struct {
    const char* rule;
    std::vector<int> keys;
    const char* questions;
  } cases[] = {
      {"S --> C7 G7", {kC7, kG7}, ""},
      {"S --> C7 Dm7", {kC7, 50, 53, 57, 60},
       "quelmor: question \"Selection contains variables. Use grammar to derive them ?\" -> Yes (default)\n"
       "quelmor: question \"Reset random sequence ?\" -> No (default)\n"},
  };
  for (const auto& c : cases) {
    Put("-gr.t", std::string("-gl.t\r") + c.rule + "\r");
    const Outcome r = Quelmor({"--midi-log", "tmp/t.log", "--menu", "Produce items", "--menu", "Play selection",
                               "--dump", "Trace", "-gr.t"});
    EXPECT_EQ(r.status, 0) << c.rule << "\n" << r.err;
    EXPECT_EQ(r.err, alert + c.questions + "quelmor: question \"Play again ?\" -> No (default)\n") << c.rule;
    EXPECT_NE(r.out.find(trace), std::string::npos) << c.rule << "\n" << r.out;
    EXPECT_EQ(NotesOn(Slurp(dir + "/tmp/t.log")), c.keys) << c.rule;
  }
}

// The example's chords have names that no note has: every item it produces plays as
// chords, whose notes lie between C3 and G4.
TEST_F(CommandLine, EveryItemOfTheExamplePlaysAsChords) {
  std::vector<std::string> args = {"--midi-log", "tmp/t.log"};
  for (int i = 0; i < 8; ++i) args.insert(args.end(), {"--menu", "Produce items", "--menu", "Play selection"});
  args.push_back(std::string(QM_SOURCE_DIR) + "/examples/blues/-gr.blues");
  const Outcome r = Quelmor(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("alert"), std::string::npos) << r.err;
  const std::vector<int> keys = NotesOn(Slurp(dir + "/tmp/t.log"));
  EXPECT_GT(keys.size(), 8u * 37 * 3);   // eight items of 37 chords of three notes or more
  for (const int key : keys) {
    EXPECT_GE(key, 48);   // C3
    EXPECT_LE(key, 67);   // G4
  }
}

}  // namespace
