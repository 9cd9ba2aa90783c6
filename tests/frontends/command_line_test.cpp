// The batch command line, run as the built program.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/quelmor-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    for (const char* sub : {"config", "tmp"}) fs::create_directory(dir + "/" + sub);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the program in the test's folder, its own configuration and temporary folders.
  Outcome Quelmor(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {QM_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir + "/config", "TMPDIR=" + dir + "/tmp",
                                    "HOME=" + dir, "PATH=/usr/bin:/bin"};
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string outPath = dir + "/tmp/out", errPath = dir + "/tmp/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    Outcome r;
    if (posix_spawn(&pid, QM_BINARY, &actions, nullptr, cargs.data(), cenv.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
  }
  // Writes the alphabet "-ho.t" and the grammar "g.qmgr" that names it (texts with
  // CR line ends), then produces one item and dumps the Data window.
  Outcome Produce(const std::string& alphabet, const std::string& grammar, std::vector<std::string> more = {}) const {
    Put("-ho.t", alphabet);
    Put("g.qmgr", "-ho.t\r" + grammar);
    std::vector<std::string> args = std::move(more);
    for (const char* a : {"--menu", "Produce items", "--dump", "Data", "g.qmgr"}) args.emplace_back(a);
    return Quelmor(args);
  }
  std::string dir;
};

// A data document as the program saves it: Mac Roman with CR line ends.
const std::string kData =
    "// Quelmor version QM2.9.8\r"
    "// Data file saved as 'some.qmda'. Date: Tue, Mar 5, 2024 -- 14:07\r"
    "-ho.abc\r"
    "  \x8Et\x8E a b \xC9\r"   // "  été a b …" in Mac Roman
    "\r"
    "c d\r";

TEST_F(CommandLine, DumpsADocumentAsUtf8WithLineFeeds) {
  Put("some.qmda", kData);
  Put("-ho.abc", "// Quelmor version QM2.9.8\r// Alphabet file saved as '-ho.abc'. Date: x\ra\rb\r");
  const Outcome r = Quelmor({"--dump", "Data", "some.qmda", "--dump", "alphabet"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-ho.abc\n  été a b …\n\nc d\na\nb\n");
}

TEST_F(CommandLine, ReadsHTMLAndDOSDocuments) {
  Put("page.qmgr",
      "<HTML><HEAD><TITLE>page.qmgr</TITLE>\r\n</HEAD><BODY BGCOLOR=\"White\">\r\n"
      "// Quelmor version QM2.9.8<BR>\r\n// Grammar file saved as 'page.qmgr'.<BR>\r\n"
      "S --&gt; a &eacute;<P>A --&gt; b\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n");
  Put("dos.qmda", "caf\x82\r\nna\x8Bve\r\n");
  const Outcome r = Quelmor({"--dump", "Grammar", "--dump", "Data", "page.qmgr", "dos.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "S --> a é\n\nA --> b\ncafé\nnaïve\n");
}

TEST_F(CommandLine, CharactersTheTextCantHoldAreToldOf) {
  Put("n.qmda", "a \xE4\xB8\xAD b \xC3\xA9\n");   // one CJK character and an e acute
  const Outcome r = Quelmor({"--dump", "Data", "n.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a \xEF\xBF\xBD b \xC3\xA9\n");   // marked, shown as U+FFFD
  EXPECT_EQ(r.err,
            "quelmor: alert \"1 character(s) of the Data document have no form in this program's character set: "
            "the lines that hold them can't be compiled, and saving over its file would lose them\" -> OK (default)\n");
}

// A character that the text can't hold never reaches a compiler as something else
// (a '?' would be a wildcard): the line that holds it is refused, named with the
// character's code point.
TEST_F(CommandLine, LinesWithCharactersTheTextCantHoldAreRefused) {
  const auto alert = [](const char* document, int n) {
    return "quelmor: alert \"" + std::to_string(n) + " character(s) of the " + document +
           " document have no form in this program's character set: the lines that hold them can't be compiled, "
           "and saving over its file would lose them\" -> OK (default)\n";
  };
  const auto refusal = [](const char* code, const char* line) {
    return std::string("Can't compile this line: character U+") + code +
           " has no form in this program's character set and was replaced when the document was read\n??? " + line +
           "\n";
  };
  const std::string kErrors = "quelmor: 'Produce items': the compilation found errors:\n\n\n";
  const std::string kMark = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    const char* alphabet;
    const char* grammar;
    std::string err;
  } cases[] = {
      {"a rule", "a\r", "S --> a \xE4\xB8\xAD\r", alert("Grammar", 1) + kErrors + refusal("4E2D", ("S --> a " + kMark).c_str())},
      {"a rule after one in which a comment holds such a character", "a\r",
       "S --> a /* \xE4\xB8\xAD */\rS --> \xE2\x98\x83 a ?\r",
       alert("Grammar", 2) + kErrors + refusal("2603", ("S --> " + kMark + " a ?").c_str())},
      {"a line of the alphabet", "a b\rc \xE4\xB8\xAD d\r", "S --> a b\r",
       alert("Alphabet", 1) + "quelmor: alert \"Alphabet is incorrect\xE2\x80\xA6\" -> OK (default)\n" + kErrors +
           refusal("4E2D", ("c " + kMark + " d").c_str())},
      {"a time pattern", "a\r", "S --> a\rTIMEPATTERNS:\rt1 = 1/2 \xF0\x9F\x8E\xB5\r-----\r",
       alert("Grammar", 1) + kErrors + refusal("1F3B5", ("t1 = 1/2 " + kMark).c_str())},
  };
  for (const auto& c : cases) {
    const Outcome r = Produce(c.alphabet, c.grammar);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
  // In a comment, such a character is not read at all.
  const Outcome r = Produce("a\r", "S --> a /* \xE4\xB8\xAD */ a\r");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a a\n");
  EXPECT_EQ(r.err, alert("Grammar", 1));
}

TEST_F(CommandLine, ADocumentThatCantBeReadFails) {
  Put("-ho.abc", "a\r");
  Outcome r = Quelmor({"--dump", "Data", "missing.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("can't open 'missing.qmda': no such file"), std::string::npos) << r.err;
  // A data document naming an alphabet that is not there.
  Put("d.qmda", "-ho.gone\rx\r");
  r = Quelmor({"d.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't open ‘-ho.gone’"), std::string::npos) << r.err;
  // A folder is not a document.
  fs::create_directory(dir + "/folder.qmda");
  r = Quelmor({"folder.qmda"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("QM2 was unable to open ‘folder.qmda’"), std::string::npos) << r.err;
}

TEST_F(CommandLine, Options) {
  Outcome r = Quelmor({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Quelmor version QM2.9.8\n");
  r = Quelmor({"--dump", "Nowhere"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no text window named 'Nowhere'"), std::string::npos);
  r = Quelmor({"--dump"});
  EXPECT_EQ(r.status, 2);
  r = Quelmor({"--bogus"});
  EXPECT_EQ(r.status, 2);
  // A document named by its prefix, as they are, is no option.
  Put("-ho.t", "a\r");
  Put("-gr.t", "-ho.t\rS --> a a\r");
  r = Quelmor({"--menu", "Produce items", "--dump", "Data", "-gr.t"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a a\n");
  r = Quelmor({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--dump WINDOW"), std::string::npos);
  // Nothing to open: a clean run.
  r = Quelmor({"--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

// Each grammar derives one exact item: the choices that are left to chance either
// don't change the item or come from the generator's fixed seed.
TEST_F(CommandLine, ProducesTheItemOfTheGrammar) {
  const struct {
    const char* what;
    const char* alphabet;
    const char* grammar;
    const char* item;
  } cases[] = {
      {"an ORD subgrammar applies the first applicable rule at every step", "a b c d\r",
       "ORD\rS --> A B\rA B --> c d\rA --> a\rB --> b\r", "c d\n"},
      {"weights that decrease to 0, LEFT and RIGHT modes", "a b c\r",
       "RND\rS --> X X X X X\r<2-1> LEFT X --> a\r<1-1> RIGHT X --> c\r-----\rRND\rX --> b\r", "a a b b c\n"},
      {"a flag set, tested and decremented", "a b\r", "ORD\rS --> /n=2/ X\r/n-1/ X --> a X\rX --> b\r",
       "a a b\n"},
      {"_goto jumps over subgrammar 2", "x y\r",
       "RND\rS --> A _goto(3,1)\r-----\rRND\rA --> x\r-----\rRND\rA --> y\r", "y\n"},
      {"a rotation by one place", "a b c\r", "RND\rS --> _rotate(1) a b c\r", "b c a\n"},
      {"subgrammars of three types in sequence", "a c\r",
       "ORD\rS --> A A\r-----\rRND\rA --> B c\r-----\rLIN\rB --> a\r", "a c a c\n"},
      {"weighted draws from the fixed seed", "a b\r", "RND\rS --> X X X X X X X X X X\r<3> X --> a\r<1> X --> b\r",
       "a a a b a a a a b a\n"},
      {"an item with tab sections at its head is printed as it stands", "a b\r", "RND\rS --> 3/2 X b\rX --> a\r",
       "3/2 a b\n"},
      {"a numbered wildcard that the source leaves unbound is written as it stands", "a b\r",
       "ORD\rS --> b X\r?2 X --> ?1 ?2 a\r", "?1 b a\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = Produce(c.alphabet, c.grammar);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, c.item) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST_F(CommandLine, ProducesAgainAfterTheItemsBefore) {
  // The second item goes after the first; the question about the random sequence
  // takes its default (go on with the sequence), so the two differ.
  const Outcome r = Produce("a b\r", "RND\rS --> X X X X X X X X X X\r<3> X --> a\r<1> X --> b\r",
                            {"--menu", "Produce items"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a a a b a a a a b a\na b a a a a b a a a\n");
  EXPECT_NE(r.err.find("question \"Reset random sequence ?\" -> No (default)"), std::string::npos) << r.err;
}

// Items 15,000 braces deep, produced step by step or written whole in a rule: each
// serial tool rebuilds every field of the nest, and the item is printed.
TEST_F(CommandLine, SerialToolsOverDeeplyNestedItems) {
  constexpr std::size_t kDepth = 15000;
  const std::string open100(100, '{'), close100(100, '}');
  const std::string open(kDepth, '{'), close = std::string(kDepth, '}') + "\n";
  // The innermost field of a printed nest kDepth deep.
  const auto inside = [&](const std::string& out) {
    if (out.size() < open.size() + close.size() || out.compare(0, open.size(), open) != 0 ||
        out.compare(out.size() - close.size(), close.size(), close) != 0)
      return "not " + std::to_string(kDepth) + " deep: " + out.substr(0, 40);
    return out.substr(open.size(), out.size() - open.size() - close.size());
  };
  const struct {
    const char* tool;
    const char* inside;   // the innermost field once the tool is applied
  } cases[] = {
      {"_retro", "c b a"},
      {"_ordseq", "a b c"},
      {"_rotate(1)", "b c a"},
      {"_rndseq", "a c b"},
  };
  for (const auto& c : cases) {
    const std::string produced = std::string("ORD\rS --> ") + c.tool + " /n=150/ X\r/n-1/ X --> " + open100 +
                                 " X " + close100 + "\rX --> a b c\r";
    Outcome r = Produce("a b c\r", produced);
    EXPECT_EQ(r.status, 0) << c.tool << "\n" << r.err.substr(0, 500);
    EXPECT_EQ(inside(r.out), c.inside) << c.tool;
    EXPECT_EQ(r.err, "") << c.tool;
    const std::string typed = std::string("ORD\rS --> ") + c.tool + " " + open + "a b c" + close;
    r = Produce("a b c\r", typed);
    EXPECT_EQ(r.status, 0) << c.tool << "\n" << r.err.substr(0, 500);
    EXPECT_EQ(inside(r.out), c.inside) << c.tool;
    EXPECT_EQ(r.err, "") << c.tool;
  }
}

// Terminal numbers from 16384 on would read as simple notes: the alphabet and the
// grammar together name at most 16,382 terminals of their own.
TEST_F(CommandLine, TheNumberOfTerminalsIsBounded) {
  // n names "Xaaa", "Yaaa" ..., then a and b: those two are the last terminals.
  const auto alphabet = [](int n) {
    std::string text;
    for (int i = 0; i < n - 2; ++i)
      text += std::string{static_cast<char>('X' + i % 3), static_cast<char>('a' + i / 3 / 676 % 26),
                          static_cast<char>('a' + i / 3 / 26 % 26), static_cast<char>('a' + i / 3 % 26), '\r'};
    return text + "a\rb\r";
  };
  const std::string kRefused = "quelmor: 'Produce items': the compilation found errors:\n\n\n";
  Outcome r = Produce(alphabet(16382), "RND\rS --> a b\r");
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
  EXPECT_EQ(r.out, "a b\n");
  EXPECT_EQ(r.err, "");
  r = Produce(alphabet(16383), "RND\rS --> a b\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kRefused +
                       "Can't create terminal \xE2\x80\x98" "b\xE2\x80\x99: the alphabet and the grammar may name "
                       "at most 16382 terminal symbols\n");
  // Far past the bound, the first terminal beyond it is named.
  r = Produce(alphabet(16600), "RND\rS --> a b\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kRefused +
                       "Can't create terminal \xE2\x80\x98Zica\xE2\x80\x99: the alphabet and the grammar may name "
                       "at most 16382 terminal symbols\n");
  // A terminal that the grammar brings counts as well.
  r = Produce(alphabet(16382), "RND\rS --> a <<q>>\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kRefused +
                       "Can't create terminal \xE2\x80\x98q\xE2\x80\x99: the alphabet and the grammar may name "
                       "at most 16382 terminal symbols\n\n"
                       "\xC2\xA7\xC2\xA7\xC2\xA7 Error code 15: argument syntax in gram#1 rule 1\n"
                       "??? S --> a <<q>>\n");
}

TEST_F(CommandLine, UndefinedVariables) {
  // Going on leaves the variable in the item.
  Outcome r = Produce("a\r", "RND\rS --> X Y\rX --> a\r");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a Y\n");
  EXPECT_NE(r.err.find("question \"Found undefined variable(s). Proceed ?\" -> Yes (default)"), std::string::npos);
  // Refusing lists them in the Trace window (after the return that opened the
  // compilation's report) and produces nothing.
  r = Produce("a\r", "RND\rS --> X Y Z\rX --> a\r", {"--answer", "No", "--dump", "Trace"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\n\nUndefined variables:\nY Z \n");
}

TEST_F(CommandLine, AnEmptyGrammarIsRefused) {
  // No grammar at all: the produce command refuses it.
  Outcome r = Quelmor({"--menu", "Produce items", "--dump", "Data"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: alert \"Can't produce items because grammar is empty\" -> OK (default)\n");
  // A grammar with no rule: the compiler refuses it.
  r = Produce("a\r", "RND\r// nothing yet\r");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: alert \"Grammar is empty!\" -> OK (default)\n");
}

TEST_F(CommandLine, CompilationErrorsAreToldAndFailTheRun) {
  const Outcome r = Produce("a b\r", "ORD\rS --> a b\rX --> <<< a\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("quelmor: 'Produce items': the compilation found errors:\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("Error code 15: argument syntax in gram#1 rule 2"), std::string::npos) << r.err;
}

TEST_F(CommandLine, TheExampleProject) {
  // What `make demo` shows.
  const Outcome r =
      Quelmor({"--menu", "Produce items", "--dump", "Data", std::string(QM_SOURCE_DIR) + "/examples/blues/-gr.blues"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "C7 C7 C7 C7 F7 Fdim7 C7 A7 Dm7 G7 C7 G7 "
            "C7 C7 C7 C7 F7 F7 C7 C7 G7 F7 C7 C7 "
            "C7 C7 C7 C7 F7 F7 C7 C7 G7 F7 C7 G7 C9\n");
}

TEST_F(CommandLine, MenuCommands) {
  // By "Menu/Item" too; an unknown text runs nothing.
  Put("-ho.t", "a\r");
  Put("g.qmgr", "-ho.t\rS --> a a\r");
  Outcome r = Quelmor({"--menu", "Action/Produce items", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a a\n");
  r = Quelmor({"--menu", "Produce items", "--menu", "Produce everything", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: no menu command 'Produce everything'\n");
  // A command this version has no handler for yet runs nothing either.
  r = Quelmor({"--menu", "New project", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: the menu command 'New project' is not available in this version\n");
  r = Quelmor({"--menu"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
