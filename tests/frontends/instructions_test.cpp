// The project's own instructions, as a newcomer follows them: the README's recipes
// run as they are written, `make demo` and `make test` configure the build alike,
// and the dummy JACK server's script stops only the server it started.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/qm_test.h"

namespace {

namespace fs = std::filesystem;

struct Recipe {
  int line = 0;            // where it begins in README.md
  std::string commands;    // the block's lines, their indentation taken off
};

// The README's recipes: its indented blocks that hold a line beginning "quelmor ",
// less those that the line before the block marks "<!-- not run by the tests: why -->".
std::vector<Recipe> ReadmeRecipes(const std::string& readme) {
  std::vector<std::string> lines;
  std::istringstream in(readme);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const auto indent = [](const std::string& l) { return l.find_first_not_of(' '); };
  std::vector<Recipe> recipes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t first = indent(lines[i]);
    if (first == std::string::npos || first < 4 || (i > 0 && indent(lines[i - 1]) != std::string::npos &&
                                                    lines[i - 1].rfind("<!--", 0) != 0))
      continue;
    const bool marked = i > 0 && lines[i - 1].rfind("<!-- not run by the tests", 0) == 0;
    Recipe r;
    r.line = static_cast<int>(i) + 1;
    bool runs = false;
    std::size_t j = i;
    for (; j < lines.size() && (indent(lines[j]) == std::string::npos || indent(lines[j]) >= first); ++j) {
      const std::string l = indent(lines[j]) == std::string::npos ? "" : lines[j].substr(first);
      if (l.rfind("quelmor ", 0) == 0) runs = true;
      r.commands += l + "\n";
    }
    i = j;
    if (runs && !marked) recipes.push_back(r);
  }
  return recipes;
}

TEST_F(CommandLine, TheReadmeRecipesRunAsWritten) {
  const std::string source = QM_SOURCE_DIR;
  const std::vector<Recipe> recipes = ReadmeRecipes(Slurp(source + "/README.md"));
  ASSERT_GE(recipes.size(), 6u);   // as many as the README holds today
  const std::string bin = fs::path(QM_BINARY).parent_path().string();
  RunOptions o;
  o.env = {"PATH=" + bin + ":/usr/bin:/bin"};
  for (const Recipe& r : recipes) {
    // Each in a folder of its own, with a fresh copy of the example project.
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "config" && e.path().filename() != "tmp") fs::remove_all(e.path());
    fs::copy(source + "/examples", dir + "/examples", fs::copy_options::recursive);
    Put("tmp/recipe.sh", "set -e\n" + r.commands);
    const Outcome out = Finish(Start("/bin/sh", {dir + "/tmp/recipe.sh"}, o), o);
    EXPECT_EQ(out.status, 0) << "README.md line " << r.line << ":\n" << r.commands << out.err;
    for (const char* wrong : {"was not used", "fits no answer", "quelmor: '"})
      EXPECT_EQ(out.err.find(wrong), std::string::npos) << "README.md line " << r.line << ":\n" << out.err;
  }
}

// The configure step of a make target, as `make -n` shows it.
std::string ConfigureLine(const std::string& target) {
  const std::string command = "make -n -s -C " + std::string(QM_SOURCE_DIR) + " " + target + " BUILD=/nowhere/b 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, p)) > 0) out.append(block, n);
    ::pclose(p);
  }
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.find("cmake -S") != std::string::npos) return l;
  return "(none in: " + out + ")";
}

TEST_F(CommandLine, TheDemoAndTheTestsConfigureTheBuildAlike) {
  if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "make is not installed";
  const std::string demo = ConfigureLine("demo"), test = ConfigureLine("test");
  EXPECT_EQ(demo, test);
  EXPECT_NE(demo.find("-DQM_WERROR=ON"), std::string::npos) << demo;
}

// The script's process id file, for a checkout: the same name the script makes.
std::string PidFileName(const std::string& checkout) {
  std::string out;
  const std::string command = "printf '%s' '" + checkout + "' | cksum | cut -d' ' -f1";
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, p) != nullptr) out = line;
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return "quelmor-jack-dummy-" + out + ".pid";
}

TEST_F(CommandLine, TheDummyJackScriptStopsOnlyItsOwnServer) {
  const std::string runtime = dir + "/run";
  fs::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  RunOptions o;
  o.env = {"XDG_RUNTIME_DIR=" + runtime};
  const std::string script = std::string(QM_SOURCE_DIR) + "/tools/jack-dummy.sh";
  // A process that stands for another server: named in another checkout's file, and
  // in this checkout's own file but no jackd (its id taken again since).
  const Child other = Start("/bin/sleep", {"30"});
  ASSERT_GT(other.pid, 0);
  const std::string own = PidFileName(fs::canonical(QM_SOURCE_DIR).string());
  Put("run/" + PidFileName("/some/other/checkout"), std::to_string(other.pid) + "\n");
  Put("run/" + own, std::to_string(other.pid) + "\n");
  const Outcome r = Finish(Start("/bin/sh", {script, "stop"}, o), o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "jack-dummy: the server it started is gone\n");
  EXPECT_EQ(::kill(other.pid, 0), 0) << "the other server was stopped";
  EXPECT_FALSE(fs::exists(runtime + "/" + own));
  EXPECT_TRUE(fs::exists(runtime + "/" + PidFileName("/some/other/checkout")));
  ::kill(other.pid, SIGTERM);
  Finish(other);
  // Nothing of this checkout's: nothing to stop.
  const Outcome again = Finish(Start("/bin/sh", {script, "stop"}, o), o);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
}

}  // namespace
