// The fuzz harnesses' seeds (fuzz/seeds) sorted as fuzz/README.md says: the grammars
// that are there to compile do compile and produce an item (those of notes play it, as
// do those whose first byte is the play harness's choice; terminals without
// prototypes can't be played by this version), and the error seeds stay errors of the
// compiler.
// A seed that drifted from its kind would leave a road of the harnesses unseeded.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/qm_test.h"

namespace {

using cli_test::CommandLine;
using cli_test::Outcome;
namespace fs = std::filesystem;

const std::string kSeeds = std::string(QM_SOURCE_DIR) + "/fuzz/seeds/";

TEST_F(CommandLine, TheFuzzSeedsReachTheRoadsTheyAreFor) {
  fs::copy_file(kSeeds + "-ho.abc", dir + "/-ho.abc");
  int compiling = 0;
  for (const auto& e : fs::directory_iterator(kSeeds)) {
    const std::string name = e.path().filename().string();
    const bool compiles = name.find("_compiles.qmgr") != std::string::npos || name.rfind("notes_", 0) == 0;
    const bool plays = name.rfind("play_grammar_", 0) == 0;
    if (!compiles && !plays) continue;
    // The play harness's first byte chooses its road; the grammar follows it.
    const std::string text = Slurp(e.path().string());
    Put("g.qmgr", plays ? text.substr(1) : text);
    const bool notes = plays || name.rfind("notes_", 0) == 0;
    std::vector<std::string> args = {"--midi-log", "g.log", "--menu", "Produce items", "--dump", "Data", "g.qmgr"};
    if (notes) args.insert(args.begin() + 4, {"--menu", "Play selection"});
    const Outcome r = Quelmor(args);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_NE(r.out, "") << name;
    if (notes) {
      EXPECT_NE(Slurp(dir + "/g.log").find(": 9"), std::string::npos) << name;   // notes played
    }
    ++compiling;
  }
  EXPECT_GE(compiling, 10);
  for (const char* error : {"dos.qmgr", "page.qmgr", "masters_contexts.qmgr", "patterns_templates.qmgr",
                            "play_grammar.qmgr"}) {
    Put("g.qmgr", Slurp(kSeeds + error));
    const Outcome r = Quelmor({"--menu", "Produce items", "g.qmgr"});
    EXPECT_EQ(r.status, 1) << error;
    EXPECT_NE(r.err.find("the compilation found errors"), std::string::npos) << error << "\n" << r.err;
  }
}

}  // namespace
