// Runs whose command fails, is refused or is abandoned: each says why on standard
// error and fails the run, and the folder holds what the user asked for, no more.

#include "tests/frontends/command_line_fixture.h"

namespace {

using namespace cli;

class RunFailures : public CommandLine {
 protected:
  // The default settings document, saved by a run as "-se.a", with line `line`
  // (counted from 1, CR-separated) replaced by `value`, written as `name`.
  void PutSettings(const std::string& name, std::initializer_list<std::pair<int, std::string>> changes) {
    const Outcome saved = Quelmor({"--menu", "Save settings as...", "--answer", dir + "/-se.a"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::vector<std::string> lines;
    std::stringstream in(Slurp(dir + "/-se.a"));
    for (std::string l; std::getline(in, l, '\r');) lines.push_back(l);
    for (const auto& [line, value] : changes) {
      ASSERT_LT(static_cast<std::size_t>(line - 1), lines.size());
      lines[static_cast<std::size_t>(line - 1)] = value;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\r";
    Put(name, text);
    fs::remove(dir + "/-se.a");
  }
  // Line `line` of a settings document (counted from 1).
  std::string LineOf(const std::string& name, int line) const {
    std::stringstream in(Slurp(dir + "/" + name));
    std::string l;
    for (int i = 0; i < line && std::getline(in, l, '\r'); ++i) {
    }
    return l;
  }
};

// The metronome is held as two terms of at most 2147483647 (its beats and its
// seconds): a larger one is refused as a line that can't be read, and nothing of the
// document is taken; one at the bound is held exactly.
TEST_F(RunFailures, AMetronomeTheTimeBaseCantHoldIsRefused) {
  constexpr int kPclockLine = 10, kQclockLine = 11;
  PutSettings("-se.p", {{kPclockLine, "2147483648"}});
  Put("-ho.t", "a\r");
  Put("-gr.x", "-se.p\r-ho.t\rS --> C4 D4\r");
  const auto before = Files();
  Outcome r = Quelmor({"--menu", "Load settings...", "--answer", dir + "/-se.p", "--menu", "Save settings as...",
                       "--answer", dir + "/-se.out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: open dialog \"Select a file:\" -> " + dir +
                       "/-se.p (answered)\n"
                       "quelmor: alert \"Error reading ‘-se.p’ settings file…\" -> OK (default)\n"
                       "quelmor: 'Load settings...': Error reading ‘-se.p’ settings file…\n");
  EXPECT_EQ(Files(), before);
  // Named by a grammar: the tempo in force stays.
  r = Quelmor({"--menu", "Produce items", "--dump", "Grammar", "-gr.x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: alert \"Error reading ‘-se.p’ settings file…\" -> OK (default)\n"
            "quelmor: Error reading ‘-se.p’ settings file…\n");
  EXPECT_EQ(r.out, "-se.p\n-ho.t\nRND\n_mm(60.0000) _striated\ngram#1[1] S --> C4 D4\n");
  EXPECT_EQ(Files(), before);

  PutSettings("-se.p", {{kPclockLine, "2147483647"}, {kQclockLine, "2"}});
  r = Quelmor({"--menu", "Load settings...", "--answer", dir + "/-se.p", "--menu", "Save settings as...",
               "--answer", dir + "/-se.out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LineOf("-se.out", kPclockLine), "2147483647");
  EXPECT_EQ(LineOf("-se.out", kQclockLine), "2");
}

}  // namespace
