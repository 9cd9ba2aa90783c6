// The batch command line, run as the built program.

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontends/command_line_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/midi_file_check.h"
#include "tests/support/qm_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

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

TEST_F(CommandLine, AnHTMLPageSavedKeepsEveryCharacter) {
  // A UTF-8 page whose rule arrow holds an en dash, which the compiler reads as "-",
  // and whose remark holds characters that no named entity has.
  Put("-ho.t", "a\rb\r");
  Put("page.qmgr", "<HTML><BODY>\n-ho.t<BR>\nS -–> a b [cœur †¶‹›¸]<BR>\n</BODY></HTML>\n");
  const std::vector<std::string> produce = {"--menu", "Produce items", "--dump", "Data", "--dump", "Grammar",
                                            "page.qmgr"};
  const std::string expected =
      "a b\n-ho.t\nRND\n_mm(60.0000) _striated\ngram#1[1] S -–> a b [cœur †¶‹›¸]\n";
  Outcome r = Quelmor(produce);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  r = Quelmor(Touched({"--menu", "Save", "page.qmgr"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Slurp(dir + "/page.qmgr").find("S -&#x2013;&gt; a b [c&#x153;ur &#x2020;&#xB6;&#x2039;&#x203A;&#xB8;]"),
            std::string::npos);
  // Read back, it is the same grammar.
  r = Quelmor(produce);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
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

// An alphabet of n names "Xaaa", "Yaaa" ..., then a and b: those two are the last
// terminals.
std::string ManyTerminals(int n) {
  std::string text;
  for (int i = 0; i < n - 2; ++i)
    text += std::string{static_cast<char>('X' + i % 3), static_cast<char>('a' + i / 3 / 676 % 26),
                        static_cast<char>('a' + i / 3 / 26 % 26), static_cast<char>('a' + i / 3 % 26), '\r'};
  return text + "a\rb\r";
}

// Terminal numbers from 16384 on would read as simple notes: the alphabet and the
// grammar together name at most 16,382 terminals of their own.
TEST_F(CommandLine, TheNumberOfTerminalsIsBounded) {
  const auto alphabet = ManyTerminals;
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

// The time patterns take the object codes after the terminals': they share the
// bound, whichever comes last.
TEST_F(CommandLine, TheTimePatternsShareTheBoundOfTheTerminals) {
  const std::string kRefused = "quelmor: 'Produce items': the compilation found errors:\n\n\n";
  const std::string kSmooth =
      "quelmor: alert \"Since time-patterns are used you might want to use smooth time\" -> OK (default)\n";
  const std::string kTwoPatterns = "TIMEPATTERNS:\rt1 = 1/2 t2 = 1/3\r";
  // 16,380 terminals and two patterns: the last pattern takes code 16383.
  Outcome r = Produce(ManyTerminals(16380), kTwoPatterns + "--\rRND\rS --> a t1 t2 b\r");
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
  EXPECT_EQ(r.out, "a t1 t2 b\n");
  EXPECT_EQ(r.err, kSmooth);
  // A third pattern would be the note of key 0.
  r = Produce(ManyTerminals(16380), kTwoPatterns + "t3 = 1/4\r--\rRND\rS --> a t1 t2 b\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kRefused +
                       "Can't create time pattern \xE2\x80\x98t3\xE2\x80\x99: the alphabet and the grammar may "
                       "name at most 16382 terminal symbols and time patterns\nt3 = 1/4\n");
  // So would a terminal that the grammar brings once the patterns are compiled.
  r = Produce(ManyTerminals(16380), kTwoPatterns + "--\rRND\rS --> a t1 t2 <<q>>\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kSmooth + kRefused +
                       "Can't create terminal \xE2\x80\x98q\xE2\x80\x99: the alphabet and the grammar may name "
                       "at most 16382 terminal symbols and time patterns\n\n"
                       "\xC2\xA7\xC2\xA7\xC2\xA7 Error code 15: argument syntax in gram#1 rule 1\n"
                       "??? S --> a t1 t2 <<q>>\n");
}

// "*" alone is the homomorphism of that name, or else a scale sign that needs its
// number: never a sign left without one in the item.
TEST_F(CommandLine, ALoneStarIsAHomomorphismOrAScaleWithItsNumber) {
  Outcome r = Produce("a\rb\r", "RND\rS --> * * a\r");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "quelmor: 'Produce items': the compilation found errors:\n\n"
            "Can't accept \xE2\x80\x98*\xE2\x80\x99 without a number: a tempo or speed sign must be followed by "
            "its value\n\n"
            "\xC2\xA7\xC2\xA7\xC2\xA7 Error code 15: argument syntax in gram#1 rule 1\n"
            "??? S --> * * a\n");
  r = Produce("*\ra --> b\rb --> a\r", "RND\rS --> * * a\r");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "* * a\n");
  EXPECT_EQ(r.err, "");
  r = Produce("a\rb\r", "RND\rS --> * 2 a\r");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*2 a\n");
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
            "Cdom7 Cdom7 Cdom7 Cdom7 Fdom7 Fdim7 Cdom7 Adom7 Dm7 Gdom7 Cdom7 Gdom7 "
            "Cdom7 Cdom7 Cdom7 Cdom7 Fdom7 Fdom7 Cdom7 Cdom7 Gdom7 Fdom7 Cdom7 Cdom7 "
            "Cdom7 Cdom7 Cdom7 Cdom7 Fdom7 Fdom7 Cdom7 Cdom7 Gdom7 Fdom7 Cdom7 Gdom7 Cdom9\n");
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
  EXPECT_EQ(r.err, "quelmor: no menu command 'Produce everything' (nearest: 'Produce items'; --help menus lists them all)\n");
  // A command this version has no handler for yet runs nothing either.
  r = Quelmor({"--menu", "MIDI through the system driver", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: the menu command 'MIDI through the system driver' is not available in this version\n");
  // One the menus don't offer in the state it would run in runs nothing, nor what follows.
  r = Quelmor({"--menu", "Find again", "--menu", "Produce items", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quelmor: ‘Find again’ is not available now: nothing was searched for yet (Find and replace...)\n");
  r = Quelmor({"--menu"});
  EXPECT_EQ(r.status, 2);
}

TEST_F(CommandLine, ABatchRunWritesNoDocumentItWasNotAskedTo) {
  const std::string longName(70, 'x');
  ExpectNothingWritten({
      {"opening a glossary writes its name into the grammar; the save question then says No",
       {"--menu", "Produce items", "--dump", "Data", "g.qmgr", "-gl.t"}, 0,
       "quelmor: question \"Save changes for “g.qmgr” ?\" -> No (a batch run writes nothing unasked)\n",
       "-gl.t\na b\n"},
      {"an interaction document the same",
       {"--menu", "Produce items", "--dump", "Data", "g.qmgr", "-in.t"}, 0,
       "quelmor: question \"Save changes for “g.qmgr” ?\" -> No (a batch run writes nothing unasked)\n",
       "-in.t\na b\n"},
      {"the MIDI file output switched on (the real-time one is off without a driver): a file is asked for "
       "only when an item is performed",
       {"--menu", "Write MIDI file", "--menu", "Produce items", "--dump", "Data", "g.qmgr"},
       0, "", "a b\n"},
      {"a queued No", {"--answer", "No", "--menu", "Produce items", "--dump", "Data", "g.qmgr", "-gl.t"}, 0,
       "quelmor: question \"Save changes for “g.qmgr” ?\" -> No (answered)\n", "-gl.t\na b\n"},
      {"Save as onto an existing document asks first; No goes back to the dialog, which nobody answers",
       {"--answer", "-ho.t", "--menu", "Save as...", "g.qmgr"}, 0,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> -ho.t (answered)\n"
       "quelmor: question \"“-ho.t” already exists. Do you want to replace it?\" -> No (default)\n"
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> cancel (default)\n",
       ""},
      {"onto a file of another kind, answered No",
       {"--answer", "README.txt", "--answer", "No", "--menu", "Save as...", "g.qmgr"}, 0,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> README.txt (answered)\n"
       "quelmor: question \"“README.txt” already exists. Do you want to replace it?\" -> No (answered)\n"
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> cancel (default)\n",
       ""},
      {"a read-only file is not replaced, even when the user says Yes",
       {"--answer", "README.txt", "--answer", "Yes", "--menu", "Save as...", "g.qmgr"}, 1,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> README.txt (answered)\n"
       "quelmor: question \"“README.txt” already exists. Do you want to replace it?\" -> Yes (answered)\n"
       "quelmor: alert \"Can't create file ‘README.txt’\" -> OK (default)\n"
       "quelmor: 'Save as...': Can't save {dir}/README.txt: Permission denied\n",
       "", "README.txt"},
      {"nor is a read-only document saved in place", Touched({"--menu", "Save", "g.qmgr"}), 1,
       "quelmor: 'Save': Can't save {dir}/g.qmgr: Permission denied\n"
       "quelmor: the changes to {dir}/g.qmgr were not saved\n", "", "g.qmgr"},
      {"a folder that is not there", {"--answer", "nowhere/x.qmgr", "--menu", "Save as...", "g.qmgr"}, 1,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> nowhere/x.qmgr (answered)\n"
       "quelmor: 'Save as...': Can't save nowhere/x.qmgr: No such file or directory\n",
       ""},
      {"a name too long for a document", {"--answer", longName + ".qmgr", "--menu", "Save as...", "g.qmgr"}, 1,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> " + longName + ".qmgr (answered)\n"
       "quelmor: 'Save as...': Can't save " + longName + ".qmgr: File name too long\n",
       ""},
      {"an answer that fits no button of the question it meets is a wrong use of the options",
       {"--answer", "Maybe", "--menu", "Produce items", "--dump", "Data", "g.qmgr", "-gl.t"}, 2,
       "quelmor: question \"Save changes for “g.qmgr” ?\" -> cancel (the queued answer fits none)\n"
       "quelmor: --answer 'Maybe' fits no answer of the question \"Save changes for “g.qmgr” ?\" (Yes, No, Cancel)\n",
       ""},
  });
}

TEST_F(CommandLine, AFullDiskLeavesTheDocumentAsItWas) {
  // Writes beyond 2000 bytes fail as they do on a full disk (the host says "File too large").
  RunOptions full;
  full.fileSizeLimit = 2000;
  std::string rules;
  for (int i = 0; i < 200; ++i) rules += "S --> a b a b a b\r";
  ExpectNothingWritten({
      {"a save in place", Touched({"--menu", "Save", "big.qmgr"}), 1,
       "quelmor: alert \"Error saving ‘big.qmgr’\" -> OK (default)\n"
       "quelmor: 'Save': Can't save {dir}/big.qmgr: File too large\n"
       "quelmor: the changes to {dir}/big.qmgr were not saved\n",
       "", nullptr, full, {{"big.qmgr", "-ho.t\rORD\r" + rules}}},
      {"a save under a new name", {"--answer", "new.qmgr", "--menu", "Save as...", "big.qmgr"}, 1,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"big.qmgr\") -> new.qmgr (answered)\n"
       "quelmor: alert \"Error saving ‘new.qmgr’\" -> OK (default)\n"
       "quelmor: 'Save as...': Can't save {dir}/new.qmgr: File too large\n",
       "", nullptr, full, {{"big.qmgr", "-ho.t\rORD\r" + rules}}},
  });
}

TEST_F(CommandLine, ADocumentIsWrittenWhenTheRunAsks) {
  PutProject();
  const std::string saved = "// Quelmor version QM2.9.8\r// Grammar file saved as 'g.qmgr'.";
  Outcome r = Quelmor({"--answer", "Yes", "--menu", "Produce items", "g.qmgr", "-gl.t"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quelmor: question \"Save changes for “g.qmgr” ?\" -> Yes (answered)\n");
  EXPECT_EQ(Slurp(dir + "/g.qmgr").rfind(saved, 0), 0u);
  PutProject();
  r = Quelmor(Touched({"--menu", "Save", "g.qmgr"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(dir + "/g.qmgr").rfind(saved, 0), 0u);
  // Replacing a file the user agreed to replace.
  PutProject();
  r = Quelmor({"--answer", "README.txt", "--answer", "Yes", "--menu", "Save as...", "g.qmgr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir + "/README.txt").rfind("// Quelmor version QM2.9.8\r// Grammar file saved as 'README.txt'.", 0),
            0u);
}

TEST_F(CommandLine, AFolderThatCantBeWrittenLeavesTheDocumentAsItWas) {
  RunOptions plain;
  plain.noOverride = true;
  fs::create_directory(dir + "/ro");
  ::chmod((dir + "/ro").c_str(), 0555);
  // Root may write anywhere unless its override is dropped: without that, nothing to test.
  const Outcome probe = Finish(Start("/bin/sh", {"-c", ": > ro/probe"}, plain));
  if (probe.status == 0) {
    ::chmod((dir + "/ro").c_str(), 0755);
    GTEST_SKIP() << "this user writes into a read-only folder";
  }
  ::chmod((dir + "/ro").c_str(), 0755);
  Put("ro/g.qmgr", "-ho.t\rS --> a b\r");
  Put("ro/-ho.t", "a b\r");
  ::chmod((dir + "/ro").c_str(), 0555);
  ExpectNothingWritten({
      {"a save in place", Touched({"--menu", "Save", "ro/g.qmgr"}), 1,
       "quelmor: 'Save': Can't save {dir}/ro/g.qmgr: Permission denied\n"
       "quelmor: the changes to {dir}/ro/g.qmgr were not saved\n", "", nullptr, plain},
      {"a save under a new name", {"--answer", "ro/new.qmgr", "--menu", "Save as...", "g.qmgr"}, 1,
       "quelmor: save dialog \"Save file as:\" (grammar, default name \"g.qmgr\") -> ro/new.qmgr (answered)\n"
       "quelmor: alert \"Can't create file ‘new.qmgr’\" -> OK (default)\n"
       "quelmor: 'Save as...': Can't save {dir}/ro/new.qmgr: Permission denied\n",
       "", nullptr, plain},
  });
  ::chmod((dir + "/ro").c_str(), 0755);
}

TEST_F(CommandLine, EveryFailureIsToldWithItsReason) {
  const struct {
    const char* what;
    const char* alphabet;
    std::string grammar;
    const char* err;
  } cases[] = {
      {"an alphabet that does not compile", "a --> b c\r", "S --> a b\r",
       "quelmor: 'Produce items': the compilation found errors:\n\n"
       "??? a --> b c  This line is expected to contain a homomorphism label only.\n"},
      {"a target that writes back a negative context its source never matched", "a b\r", "S --> #a\r",
       "quelmor: 'Produce items': the compilation found errors:\n\n"
       "More ‘#’ and ‘?’ in right argument than in left argument (left side 0, right side 1)\n\n"
       "§§§ Error code 15: argument syntax in gram#1 rule 1\n??? S --> #a\n"},
      {"an INIT line that can't be run", "a b\r", "INIT: nonsense\rS --> a b\r",
       "quelmor: 'Produce items': the compilation found errors:\n\n"
       ">>> Script aborted on: nonsense\nUnable to make sense of ‘INIT:’\n"},
      {"an INIT line too long", "a b\r", "INIT: " + std::string(200, 'x') + "\rS --> a b\r",
       "quelmor: 'Produce items': the compilation found errors:\n\nToo long argument for ‘INIT:’\n"},
      {"messages of the encoder, each on its own line", "a b\r", "S --> a b\r(x) b --> a\r",
       "quelmor: 'Produce items': the compilation found errors:\n\n\n"
       "Variable must start with uppercase character or ‘|’. Can't make sense of “x”\n"
       "May be unknown terminal symbol, time-pattern or incorrect note convention?\n"
       "Can't encode remote context!\nError in left context!\n\n"
       "§§§ Error code 15: argument syntax in gram#1 rule 2\n??? (x) b --> a\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = Produce(c.alphabet, c.grammar);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
  // A dump that can't be written.
  Put("g.qmgr", "S --> a b\r");
  RunOptions full;
  full.stdoutPath = "/dev/full";
  const Outcome r = Quelmor({"--dump", "Grammar", "g.qmgr"}, full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quelmor: can't write the standard output: No space left on device\n");
}

TEST_F(CommandLine, AMissingDocumentIsToldForEveryKind) {
  const char* const dialog = "quelmor: open dialog \"Select a file:\" -> cancel (default)\n";
  const struct {
    const char* line;
    const char* kind;
    bool locate;   // its loader asks the user to locate it first
  } kinds[] = {
      {"-ho.gone", "alphabet", true},    {"-gl.gone", "glossary", false},  {"-in.gone", "interaction", false},
      {"-se.gone", "settings", true},   {"-tb.gone", "time-base", true},  {"-md.gone", "MIDI driver settings", false},
      {"-cs.gone", "csound instruments", true}, {"-or.gone", "MIDI orchestra", true},
  };
  for (const auto& k : kinds) {
    Put("-ho.t", "a b\r");
    Put("g.qmgr", std::string(k.line) + "\r-ho.t\rS --> a b\r");
    const Outcome r = Quelmor({"g.qmgr"});
    EXPECT_EQ(r.status, 1) << k.line;
    EXPECT_EQ(r.err, std::string(k.locate ? dialog : "") + "quelmor: some documents could not be opened\n" +
                         "Can't open ‘" + k.line + "’ (the " + k.kind + " named in ‘g.qmgr’): no such file in " +
                         RealDir() + "\n")
        << k.line;
  }
  // The documents an alphabet names, when it comes with its grammar: the keyboard is
  // offered for token typing, then looked for.
  Put("-ho.t", "-mi.gone\r-kb.gone\ra b\r");
  Put("g.qmgr", "-ho.t\rS --> a b\r");
  const Outcome r = Quelmor({"g.qmgr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, InDir("quelmor: question \"Alphabet file indicated keyboard encoding. Type tokens instead of "
                         "normal text ?\" -> No (default)\n" +
                         std::string(dialog) +
                         "quelmor: some documents could not be opened\n"
                         "Can't open ‘-mi.gone’ (the sound-objects named in ‘-ho.t’): no such file in {dir}\n"
                         "Can't open ‘-kb.gone’ (the keyboard named in ‘-ho.t’): no such file in {dir}\n",
                         RealDir()));
}

TEST_F(CommandLine, AGrammarOpensTheDocumentsItsHeaderNames) {
  Put("-ho.t", "a b c\r");
  Put("-gl.t", "QM2 script\rDefine X a b\rY --> c X\r");
  Put("-se.t", "// Quelmor version QM2.9.8\r");
  Put("g.qmgr", "-ho.t\r-gl.t\r-se.t\rS --> X Y\r");
  // The alphabet opens with the grammar, the glossary when the production needs it;
  // the settings, cut after their header, are refused with the read error, which
  // fails the run once everything else was done.
  const Outcome r = Quelmor({"--menu", "Produce items", "--dump", "Alphabet", "--dump", "Glossary", "--dump", "Data",
                             "g.qmgr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: alert \"Error reading ‘-se.t’ settings file…\" -> OK (default)\n"
            "quelmor: Error reading ‘-se.t’ settings file…\n");
  // The settings' name goes into the Data window's header lines, above the item.
  EXPECT_EQ(r.out, "a b c\nQM2 script\nDefine X a b\nY --> c X\n-se.t\nX Y\n");
}

TEST_F(CommandLine, GlossaryErrorsAreToldWithTheirTraceTexts) {
  Put("-ho.t", "a b c\r");
  Put("-gl.t", "Define X a b\rDefine X c\rx --> a\rZ W --> b\rY --> V\rProduce items\r");
  Put("g.qmgr", "-ho.t\r-gl.t\rS --> X Y\r");
  const Outcome r = Quelmor({"--menu", "Produce items", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: 'Produce items': the compilation found errors:\n"
            "\n"
            "Can't accept multiple definitions of variable ‘X’ in glossary.\n"
            "Left argument in glossary must be a variable, starting with uppercase character or ‘|’. Can't make sense "
            "of ‘x’…\n"
            "x --> a\n"
            "Left argument in glossary may contain only a variable\n"
            "Z W --> b\n"
            ">>> Script aborted on: Produce items\n"
            "\n"
            "Error(s) in 'Glossary' window.\n"
            "\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(CommandLine, AHeaderLineNamesOnlyADocumentOfItsFolder) {
  fs::create_directory(dir + "/p");
  Put("x", "a b\r");
  Put("p/g.qmgr", "-ho.:../x\rS --> a b\r");
  Outcome r = Quelmor({"--dump", "Alphabet", "p/g.qmgr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: alert \"‘../x’ is not a plain file name. A document may only name a file without '/', '..' or "
            "NUL\" -> OK (default)\n"
            "quelmor: some documents could not be opened\n"
            "Can't open ‘../x’ (the alphabet named in ‘g.qmgr’): it is not a plain file name\n");
  EXPECT_EQ(r.out, "");
  // A name too long for a document, in a header line or given to open.
  const std::string name = "-ho." + std::string(30, 'a');
  Put(name, "a b\r");
  Put("g.qmgr", name + "\rS --> a b\r");
  r = Quelmor({"g.qmgr", name});
  EXPECT_EQ(r.status, 1);
  const std::string refused = "quelmor: alert \"‘" + name + "’ can't be used: a document name has at most 31 characters\" -> OK (default)\n";
  EXPECT_EQ(r.err, refused + refused + "quelmor: some documents could not be opened\n");
}

// Whether the running program has its handler for the signal in place.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// Waits until the program catches the signal (or no longer does); false after ten seconds.
bool AwaitCatching(pid_t pid, int signal, bool catching) {
  for (int i = 0; i < 1000; ++i) {
    if (Catches(pid, signal) == catching) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(CommandLine, CtrlCStopsTheTaskAndASecondOneQuits) {
  // Waits until the program has written this on its standard error; false after ten seconds.
  auto awaitErr = [this](const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      if (Slurp(dir + "/tmp/err").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // A derivation that never ends; the save question is asked just before it starts.
  PutProject();
  Put("endless.qmgr", "-ho.t\rS --> a S\r");
  const std::string question =
      "quelmor: question \"Save changes for “endless.qmgr” ?\" -> No (a batch run writes nothing unasked)\n";
  const auto before = Files();
  Child c = Start(QM_BINARY, {"--menu", "Produce items", "--menu", "Save", "--dump", "Data", "endless.qmgr", "-gl.t"});
  ASSERT_TRUE(AwaitCatching(c.pid, SIGINT, true) && awaitErr(question));
  ::kill(c.pid, SIGINT);
  Outcome r = Finish(c);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, question + "quelmor: 'Produce items' was stopped by an interrupt\n");
  EXPECT_EQ(r.out, "-gl.t\n");   // the Data window as it stands; the Save that followed did not run
  EXPECT_EQ(Files(), before);

  // A program held up after the first (here writing a dump larger than the pipe that
  // nobody reads) ends at the second.
  std::string data;
  for (int i = 0; i < 2000; ++i) data += "a b a b a b a b a b a b a b a b a b a b a b a b a b a b a b a b\r";
  Put("big.qmda", data);
  RunOptions piped;
  piped.stdoutPipe = true;
  c = Start(QM_BINARY, {"--menu", "Produce items", "--dump", "Data", "endless.qmgr", "big.qmda", "-gl.t"}, piped);
  ASSERT_TRUE(AwaitCatching(c.pid, SIGINT, true) && awaitErr(question));
  ::kill(c.pid, SIGINT);
  ASSERT_TRUE(awaitErr("stopped by an interrupt"));
  EXPECT_FALSE(Catches(c.pid, SIGINT));
  ::kill(c.pid, SIGINT);
  r = Finish(c, piped);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.err, question + "quelmor: 'Produce items' was stopped by an interrupt\n");
  EXPECT_LT(r.out.size(), data.size());
}

TEST_F(CommandLine, QuittingTellsTheChangesThatWereNotSaved) {
  // The item goes into the Data window, whose document is d.qmda: the run says it was
  // not saved, and writes nothing.
  PutProject();
  Put("d.qmda", "-ho.t\rx\r");
  const auto before = Files();
  Outcome r = Quelmor({"--menu", "Produce items", "--dump", "Data", "g.qmgr", "d.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-ho.t\nx\na b\n");
  EXPECT_EQ(r.err, "quelmor: the changes to " + RealDir() + "/d.qmda were not saved\n");
  EXPECT_EQ(Files(), before);
  // Saved before the run ends, nothing is left to tell.
  r = Quelmor({"--menu", "Produce items", "--menu", "Save", "g.qmgr", "d.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string saved = Slurp(dir + "/d.qmda");
  EXPECT_EQ(saved.rfind("// Quelmor version QM2.9.8\r// Data file saved as 'd.qmda'.", 0), 0u) << saved;
  EXPECT_NE(saved.find("\r-ho.t\rx\ra b\r"), std::string::npos) << saved;
  // The Quit command asks about every changed document, and the answer No is logged.
  Put("d.qmda", "-ho.t\rx\r");
  r = Quelmor({"--menu", "Produce items", "--menu", "Quit", "--menu", "Produce items", "--dump", "Data", "g.qmgr",
               "d.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-ho.t\nx\na b\n");   // nothing runs after the quit
  EXPECT_EQ(r.err, "quelmor: question \"Save changes for “d.qmda” ?\" -> No (a batch run writes nothing unasked)\n");
  EXPECT_EQ(Slurp(dir + "/d.qmda"), "-ho.t\rx\r");
}

TEST_F(CommandLine, TheSettingsKindsOpenAndSaveAgain) {
  // The document after its two header lines (the second one holds the date).
  const auto body = [](const std::string& doc) {
    const std::size_t second = doc.find('\r');
    return second == std::string::npos ? std::string() : doc.substr(doc.find('\r', second + 1) + 1);
  };
  // Settings saved by one run, changed by hand, opened and saved in place by another:
  // every line comes back.
  Outcome r = Quelmor({"--menu", "Save settings as...", "--answer", dir + "/-se.a"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string settings = Slurp(dir + "/-se.a");
  const std::size_t quantization = settings.find("\r \r10\r");
  ASSERT_NE(quantization, std::string::npos) << settings;
  settings.replace(quantization, 6, "\r \r70\r");
  Put("-se.a", settings);
  r = Quelmor({"--menu", "Save settings", "-se.a"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(body(Slurp(dir + "/-se.a")), body(settings));

  // A keyboard with an entity token, an orchestra: opened, then saved from their windows.
  std::string keyboard = "// Quelmor version QM2.9.8\r// Keyboard file saved as '-kb.k'. Date: x\r52\r";
  for (int i = 0; i < 52; ++i) keyboard += i == 0 ? "<HTML>&#38;</HTML>\r" : "<HTML>t" + std::to_string(i) + "</HTML>\r";
  Put("-kb.k", keyboard + "1\r1\r1\r1\r1\r0\r0\r0\r0\r\r");
  r = Quelmor(Touched({"--menu", "Save", "--dump", "Message", "-kb.k"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Successfully saved ‘-kb.k’\n");
  const std::string saved = body(Slurp(dir + "/-kb.k"));
  EXPECT_EQ(saved.rfind("52\r<HTML>&amp;</HTML>\r<HTML>t1</HTML>\r", 0), 0u) << saved;
  EXPECT_EQ(saved.substr(saved.size() - 27), "</HTML>\r1\r1\r1\r1\r1\r0\r0\r0\r0\r\r");
  std::string orchestra = "// Quelmor version QM2.9.8\r// MIDI orchestra file saved as '-or.o'. Date: x\r16\r";
  // The names are read past, and written from the General MIDI names.
  std::string programs = "16\r";
  const char* const names[16] = {"Clavinet", "Dulcimer", "Tango Accordion", "Guitar Harmonics", "Synth Bass 2",
                                 "Timpani", "Orchestra Hit", "Synth Brass 2", "Clarinet", "Ocarina",
                                 "Lead 8 (bass + lead)", "Pad 8 (sweep)", "FX 8 (sci-fi)", "Shanai", "Reverse Cymbal",
                                 "Gunshot"};
  for (int ch = 1; ch <= 16; ++ch) {
    orchestra += std::to_string(ch * 8) + " some name\r";
    programs += std::to_string(ch * 8) + " " + names[ch - 1] + "\r";
  }
  Put("-or.o", orchestra);
  r = Quelmor(Touched({"--menu", "Save", "-or.o"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(body(Slurp(dir + "/-or.o")), programs);

  // The MIDI driver settings: opened, then saved under another name from their dialog.
  const std::string driver = "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r0\r";
  Put("-md.m", "// Quelmor version QM2.9.8\r// File saved as '-md.m'. Date: x\r" + driver);
  r = Quelmor({"--click", "MIDI devices/Save", "--answer", dir + "/-md.n", "-md.m"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(body(Slurp(dir + "/-md.n")), driver);
  // A document of these kinds that is cut is refused, and fails the run.
  Put("-kb.k", keyboard.substr(0, keyboard.size() - 10));
  r = Quelmor({"-kb.k"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error reading ‘-kb.k’ keyboard file…"), std::string::npos) << r.err;
}

TEST_F(CommandLine, TheStartUpAndShutDownFiles) {
  PutProject();
  fs::create_directories(dir + "/config/Quelmor");
  // Start-up files that don't read: the settings' error is alerted, the driver's goes to
  // the Message window (told on standard error with the driver's start-up lines), and
  // the run goes on.
  Put("config/Quelmor/-se.startup", "// Quelmor version QM2.9.8\r");
  Put("config/Quelmor/-md.startup", "// Quelmor version QM2.9.8\r");
  Outcome r = Quelmor({"--menu", "Produce items", "--dump", "Data", "g.qmgr"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a b\n");
  EXPECT_EQ(r.err,
            "quelmor: alert \"Error reading ‘-se.startup’ settings file…\" -> OK (default)\n"
            "quelmor: Error reading '-md.startup' file.\n");
  fs::remove(dir + "/config/Quelmor/-se.startup");
  fs::remove(dir + "/config/Quelmor/-md.startup");
  // The run ends as a session does, with the shut-down script, which here produces an
  // item into the data document after the dumps; that change is told, and not saved.
  Put("config/Quelmor/+sc.shutdown", "// Quelmor version QM2.9.8\r// Script file saved as '+sc.shutdown'.\rProduce items\r");
  Put("d.qmda", "-ho.t\rx\r");
  r = Quelmor({"--dump", "Data", "g.qmgr", "d.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-ho.t\nx\n");
  EXPECT_EQ(r.err, "quelmor: the changes to " + RealDir() + "/d.qmda were not saved\n");
  EXPECT_EQ(Slurp(dir + "/d.qmda"), "-ho.t\rx\r");
}

}  // namespace

namespace {

// The golden log: producing resets every channel's controllers at the driver clock's
// zero before deriving (pitch bend, pressure, modulation, volume, panoramic).
TEST_F(CommandLine, TheMidiLogHoldsEveryMessageWithItsDueTime) {
  const Outcome r = Produce("a\rb\r", "S --> a b\r", {"--midi-log", "play.log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a b\n");
  EXPECT_EQ(Slurp(dir + "/play.log"), Slurp(std::string(QM_FIXTURES_DIR) + "/midi/produce-reset.log"));
  // The same run gives the same log.
  ASSERT_EQ(Produce("a\rb\r", "S --> a b\r", {"--midi-log", "again.log"}).status, 0);
  EXPECT_EQ(Slurp(dir + "/again.log"), Slurp(dir + "/play.log"));
}

// The item that Produce printed and selected, played by "Play selection": the resets
// of the production at 0, then the item 700 ms after the driver clock restarted,
// dated on the run's one clock (whose dates never go backwards), then the resets
// at the end of the play.
TEST_F(CommandLine, PlaySelectionPlaysTheProducedItem) {
  Put("-gr.x", "S --> C4 D4 E4\r");
  const Outcome r = Quelmor({"--midi-log", "log.txt", "--menu", "Produce items", "--menu", "Play selection", "--dump",
                             "Data", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "C4 D4 E4\n");
  EXPECT_EQ(r.err, "quelmor: question \"Play again ?\" -> No (default)\n");
  ExpectGolden(Slurp(dir + "/log.txt"), "midi/produce-play-selection.log");
}

TEST_F(CommandLine, ADataDocumentIsPlayedOnceSelected) {
  // A linked file's line and comment lines are no items; each item restarts the clock.
  Put("x.qmda", "// Quelmor version QM2.9.8\r// Data file saved as 'x.qmda'.\r// two items\r{C4 D4 E4, F4 G4}\r"
                "/2 A4 B4 C5\r");
  const Outcome r = Quelmor({"--midi-log", "log.txt", "--menu", "Select all", "--menu", "Play selection", "x.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quelmor: question \"Play again ?\" -> No (default)\nquelmor: question \"Play again ?\" -> No (default)\n");
  ExpectGolden(Slurp(dir + "/log.txt"), "midi/play-data.log");
}

TEST_F(CommandLine, TheExampleProjectIsPlayed) {
  // What `make demo` plays: the glossary voices the chords of the produced item.
  const Outcome r = Quelmor({"--midi-log", "blues.log", "--menu", "Produce items", "--menu", "Play selection",
                             std::string(QM_SOURCE_DIR) + "/examples/blues/-gr.blues"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: question \"Selection contains variables. Use grammar to derive them ?\" -> Yes (default)\n"
            "quelmor: question \"Reset random sequence ?\" -> No (default)\n"
            "quelmor: question \"Play again ?\" -> No (default)\n");
  ExpectGolden(Slurp(dir + "/blues.log"), "midi/blues.log");
}

// A standard MIDI file and a Csound score, written end to end as the README shows.
TEST_F(CommandLine, TheItemIsWrittenIntoAMidiFileAndAScore) {
  Put("-gr.x", "S --> C4 {D4 E4, F4}\r");
  Outcome r = Quelmor({"--menu", "Write MIDI file", "--answer", "out.mid", "--menu",
                       "Produce items", "--menu", "Play selection", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: save dialog \"Save file as:\" (MIDI file, default name \"x.mid\") -> out.mid (answered)\n"
            "quelmor: question \"Play again ?\" -> No (default)\n");
  const std::string python = "/usr/bin/python3";
  if (fs::exists(python) && std::system((python + " -c 'import mido' >/dev/null 2>&1").c_str()) == 0) {
    const std::string listing = dir + "/tmp/listing";
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/soundobjects/midi_listing.py";
    EXPECT_EQ(std::system((python + " " + script + " " + dir + "/out.mid >" + listing + " 2>&1").c_str()), 0)
        << Slurp(listing);
    ExpectGolden(Slurp(listing), "midi/play-selection.listing");
    ExpectReadBackAlike(dir + "/out.mid");
  } else {
    std::cerr << "python3-mido is not installed: the MIDI file is not read back\n";
  }
  r = Quelmor({"--menu", "Write Csound score", "--answer", "out.sco", "--menu", "Produce items", "--menu",
               "Play selection", "-gr.x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: save dialog \"Save file as:\" (Csound score, default name \"x.sco\") -> out.sco (answered)\n"
            "quelmor: question \"Play again ?\" -> No (default)\n");
  std::string score = Slurp(dir + "/out.sco");
  // The last line carries the date of the run.
  const std::size_t signed_ = score.rfind("\r; this score was created by Quelmor QM2 (version QM2.9.8) on Date: ");
  ASSERT_NE(signed_, std::string::npos) << score;
  EXPECT_EQ(score.substr(0, signed_ + 1),
            "; Csound score\rf1 0 256 10 1 ; This table may be changed\r\r\r"
            "t 0.000 60.000\r"
            "i1 0.000 1.000 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4\r"
            "i1 1.000 1.000 8.02 90.000 90.000 0.000 0.000 0.000 0.000 ; D4\r"
            "i1 2.000 1.000 8.04 90.000 90.000 0.000 0.000 0.000 0.000 ; E4\r"
            "i1 1.000 2.000 8.05 90.000 90.000 0.000 0.000 0.000 0.000 ; F4\r"
            "s\re\r");
  const std::string csound = "/usr/bin/csound";
  if (fs::exists(csound)) {
    const std::string out = dir + "/tmp/csound.out";
    const std::string orc = std::string(QM_FIXTURES_DIR) + "/csound/test.orc";
    EXPECT_EQ(std::system((csound + " -n " + orc + " " + dir + "/out.sco >" + out + " 2>&1").c_str()), 0) << Slurp(out);
    EXPECT_NE(Slurp(out).find("0 errors in performance"), std::string::npos) << Slurp(out);
  } else {
    std::cerr << "csound is not installed: the score is not rendered\n";
  }
}

// The rests that begin and end an item are kept in the MIDI file, as the score and the
// MIDI log keep them: a rest before the first note dates it, and the file goes on to the
// item's end, where its fade-out begins.
TEST_F(CommandLine, TheRestsOfAnItemAreKeptInTheMidiFile) {
  const std::string python = "/usr/bin/python3";
  if (!fs::exists(python) || std::system((python + " -c 'import mido' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "python3-mido is not installed: the MIDI file is not read back";
  // The notes of the file as mido reads them, the fade-out by its first date and its
  // steps, and the end.
  const auto notes = [&](const std::string& file) {
    const std::string listing = dir + "/tmp/listing";
    const std::string script = std::string(QM_SOURCE_DIR) + "/tests/soundobjects/midi_listing.py";
    EXPECT_EQ(std::system((python + " " + script + " " + dir + "/" + file + " >" + listing + " 2>&1").c_str()), 0)
        << Slurp(listing);
    ExpectReadBackAlike(dir + "/" + file);
    std::istringstream in(Slurp(listing));
    std::string line, shown, fadeStart;
    int steps = 0;
    while (std::getline(in, line)) {
      if (line.find(" note_") != std::string::npos) {
        shown += line + "\n";
      } else if (line.find(" control=7 ") != std::string::npos && !shown.empty()) {
        if (steps++ == 0) fadeStart = line.substr(0, line.find(' '));
      } else if (line.find("end_of_track") != std::string::npos) {
        if (steps > 0) shown += "fade-out from " + fadeStart + ", " + std::to_string(steps) + " steps\n";
        shown += line + "\n";
      }
    }
    return shown;
  };
  const struct {
    const char* grammar;
    const char* rule;
    const char* notes;
  } cases[] = {
      {"-gr.lead", "S --> - C4 D4\r",
       "1000 1000.000 note_on channel=0 note=60 velocity=64\n"
       "2000 2000.000 note_on channel=0 note=60 velocity=0\n"
       "2000 2000.000 note_on channel=0 note=62 velocity=64\n"
       "3000 3000.000 note_on channel=0 note=62 velocity=0\n"
       "fade-out from 3020, 100 steps\n"
       "5000 5000.000 meta end_of_track\n"},
      {"-gr.trail", "S --> C4 - -\r",
       "0 0.000 note_on channel=0 note=60 velocity=64\n"
       "1000 1000.000 note_on channel=0 note=60 velocity=0\n"
       "fade-out from 3020, 100 steps\n"
       "5000 5000.000 meta end_of_track\n"},
  };
  for (const auto& c : cases) {
    Put(c.grammar, c.rule);
    const std::string file = std::string(c.grammar + 4) + ".mid";
    const Outcome r =
        Quelmor({"--menu", "Write MIDI file", "--answer", file, "--menu", "Produce items", "--menu", "Play selection",
                 c.grammar});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quelmor: save dialog \"Save file as:\" (MIDI file, default name \"" + file + "\") -> " + file +
                         " (answered)\n"
                         "quelmor: question \"Play again ?\" -> No (default)\n");
    EXPECT_EQ(notes(file), c.notes) << c.rule;
  }
}

TEST_F(CommandLine, AMidiLogThatCantBeWrittenFailsTheRun) {
  const Outcome r = Quelmor({"--midi-log", dir + "/no/such/folder/play.log"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("can't write the MIDI log"), std::string::npos) << r.err;
  EXPECT_EQ(Quelmor({"--midi-log"}).status, 2);
}

}  // namespace

namespace {

class Analysis : public CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    Put("-ho.t", "a b\r");
    Put("-gr.t", "-ho.t\rS <-> A B\rA <-> a\rA <-> a a\rB <-> b\r");
  }
};

TEST_F(Analysis, ADataDocumentAgainstItsGrammar) {
  Put("x.qmda", "-ho.t\ra b\r[again] a a b\rb a\r");
  const Outcome r = Quelmor({"--menu", "Select all", "--menu", "Analyze selection", "--dump", "Trace", "--dump",
                             "Data", "-gr.t", "x.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The analysis marked the data lines; nothing asked to save them.
  EXPECT_EQ(r.err, "quelmor: the changes to " + dir + "/x.qmda were not saved\n");
  EXPECT_EQ(r.out,
            "\n"
            "Item accepted by grammar…\n\n"
            "Item [again] accepted by grammar…\n\n"
            "Item rejected by grammar…\n"
            "Result of failed analysis:\n"
            "B A\n"
            "-ho.t\n[PASSED] a b\n[PASSED] [again] a a b\n[FAILED] b a\n");
}

TEST_F(Analysis, WeightsLearnedFromTwoItemsAndSaved) {
  Put("x.qmda", "a a b\ra b\r");
  const std::string saved = dir + "/-wg.t";
  const Outcome r = Quelmor({"--answer", "Yes", "--answer", "Yes", "--answer", saved, "--menu", "Select all",
                             "--click", "Control pannel/Learn weights", "--click", "Control pannel/Save weights",
                             "--dump", "Grammar", "-gr.t", "x.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "-ho.t\nRND\n_mm(60.0000) _striated\n"
            "gram#1[1]  <129> S <-> A B\ngram#1[2]  <128> A <-> a\ngram#1[3]  <128> A <-> a a\n"
            "gram#1[4]  <129> B <-> b\n");
  EXPECT_NE(r.err.find("question \"Add infered weights to current weights ?\" -> Yes (answered)"), std::string::npos)
      << r.err;
  // The weights document: its header, the compile date, one weight per rule.
  const std::string document = Slurp(saved);
  ASSERT_EQ(document.rfind("// Quelmor version QM2.9.8\r// Weight file saved as '-wg.t'. Date: ", 0), 0u) << document;
  const std::size_t date = document.find('\r', document.find('\r') + 1) + 1;
  const std::size_t weights = document.find('\r', date) + 1;
  EXPECT_GT(std::stol(document.substr(date, weights - date)), 0);
  EXPECT_EQ(document.substr(weights), "129\r128\r128\r129\r");
}

TEST_F(Analysis, TemplatesOfAGrammarThenAnItemMatchedAgainstThem) {
  Put("-gr.u", "-ho.t\rS <-> /2 A A\rA <-> a\r");
  Put("x.qmda", "/2 a a\ra a\r");
  const Outcome r = Quelmor({"--menu", "Compile", "--menu", "Templates", "--menu", "Select all", "--menu",
                             "Analyze selection", "--dump", "Grammar", "--dump", "Trace", "-gr.u", "x.qmda"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "-ho.t\nRND\n_mm(60.0000) _striated\ngram#1[1] S <-> /2 A A\ngram#1[2] A <-> a\n"
            "------------\nTEMPLATES:\n[1] *1/2 __\n------------\n\n"
            "Item matching template [1] accepted by grammar…\n\n"
            "Item matched no template…\n\n");
}

TEST_F(Analysis, ADialogItemThatIsNotThere) {
  Outcome r = Quelmor({"--click", "Control pannel/Dance"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quelmor: no dialog item 'Control pannel/Dance' (--help dialogs lists them all)\n");
  r = Quelmor({"--click", "Data/Produce items"});
  EXPECT_EQ(r.status, 2);
  r = Quelmor({"--click"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace

namespace {

// The outputs and the settings, switched as a user switches them.
class Settings : public CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    Put("-ho.t", "a b\r");
    Put("-gr.t", "-ho.t\rS --> a b\r");
  }
};

TEST_F(Settings, AnItemOfSoundObjectsWaitsForTheirPrototypes) {
  // Its terminals have no prototypes, and no prototypes document is chosen: nothing
  // is sent, and the play fails.
  const Outcome r = Quelmor({"--midi-log", "t.log", "--menu", "Produce items", "--menu", "Play selection", "--menu",
                             "Compile", "--dump", "Data", "--dump", "Message", "-gr.t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: question \"Since MIDI, MIDI file, or Csound output is active, you may need to load an object "
            "prototypes file. Would you like to do so ?\" -> Yes (default)\n"
            "quelmor: open dialog \"Select a file:\" -> cancel (default)\n"
            "quelmor: 'Play selection': No sound-object prototype file was opened\n");
  EXPECT_EQ(r.out, "a b\n");
  EXPECT_EQ(Slurp(dir + "/t.log"), Slurp(std::string(QM_FIXTURES_DIR) + "/midi/produce-reset.log"));
}

TEST_F(Settings, ADialogsRadioChangesTheGrammarsTempo) {
  // Smooth time chosen in the Metronom dialog: the grammar's tempo line gives way, and
  // the next compilation writes it anew.
  const Outcome r = Quelmor({"--menu", "Compile", "--click", "Tempo/Smooth time", "--menu", "Produce items",
                             "--dump", "Grammar", "-gr.t"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "-ho.t\nRND\n_mm(60.0000) _smooth\ngram#1[1] S --> a b\n");
}

TEST_F(Settings, TheFloatingDialogsTakeClicks) {
  Outcome r = Quelmor({"--menu", "Write Csound score", "--click",
                       "Default strike mode/Don't strike it again", "--click", "File save preferences/LF", "--click",
                       "file save preferences/OK", "--click", "Tuning/OK", "--menu", "Produce items", "--dump", "Data",
                       "-gr.t"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "a b\n");
  r = Quelmor({"--click", "Tuning/Dance"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quelmor: no dialog item 'Tuning/Dance' (--help dialogs lists them all)\n");
}

TEST_F(Settings, CommandsThatTell) {
  const Outcome r = Quelmor({"--menu", "Check determinism", "--menu", "Tell session time", "--menu", "Check script",
                             "-gr.t"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: alert \"All subgrammars in this project are deterministic\" -> OK (default)\n"
            "quelmor: alert \"Elapsed time in this session: 0 seconds\" -> OK (default)\n"
            "quelmor: alert \"No script has been loaded\" -> OK (default)\n");
}

// The entry of the help file for an item, as the file writes it: from its header to
// the next one, without the empty lines that part them.
std::string EntryOfHelpFile(const std::string& item) {
  std::istringstream file(Slurp(std::string(QM_SOURCE_DIR) + "/resources/help.md"));
  std::string entry;
  bool in = false;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("###", 0) == 0) {
      if (in) break;
      in = line == "### " + item;
    }
    if (in) entry += line + "\n";
  }
  while (entry.size() > 1 && entry[entry.size() - 2] == '\n') entry.pop_back();
  return entry;
}

TEST_F(CommandLine, HelpTopicPrintsTheEntryOfAnItem) {
  Outcome r = Quelmor({"--help-topic", "  make GRAMMAR from table...  "});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, EntryOfHelpFile("Make grammar from table..."));
  EXPECT_NE(r.out.find("--answer OK --answer Yes --menu \"Make grammar from table...\""), std::string::npos);
  r = Quelmor({"--help-topic", "Tell session time"});
  EXPECT_EQ(r.out,
            "### Tell session time\n"
            "Tell session time (Action menu): says how long the session has lasted: \"Elapsed time\n"
            "in this session: n seconds\".\n");
  // An item without an entry: the note the Help window shows, and the run fails.
  r = Quelmor({"--help-topic", "Zork"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "### Zork\nThis item is not documented.\n");
  EXPECT_EQ(r.err, "quelmor: 'Zork' is not documented in the help file\n");
  r = Quelmor({"--help-topic", " "});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quelmor: --help-topic needs the text of a menu item, a button or a word\n");
  // Help mode from the menus: the next command shows its entry instead of running.
  r = Quelmor({"--menu", "Help", "--menu", "Tell session time", "--menu", "Help", "--menu", "Produce items",
               "--dump", "Help", "--dump", "Data", std::string(QM_SOURCE_DIR) + "/examples/blues/-gr.blues"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, EntryOfHelpFile("Tell session time") + "\n" + EntryOfHelpFile("Produce items") + "\n");
}

// Every example of the composer's guide, produced and played: its item and the MIDI
// messages of its performance, compared whole with their golden files.
TEST_F(CommandLine, TheGuidesExamplesProduceAndPlay) {
  for (const char* name : {"subgrammars", "weights", "contexts", "polymetry", "controls", "canon", "blues"}) {
    const std::string grammar = std::string(QM_SOURCE_DIR) + "/examples/" + name + "/-gr." + name;
    const Outcome r = Quelmor({"--midi-log", dir + "/log.txt", "--menu", "Produce items", "--menu", "Play selection",
                               "--dump", "Data", grammar});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    ExpectGolden(r.out + "--\n" + Slurp(dir + "/log.txt"), std::string("examples/") + name + ".txt");
  }
}

TEST_F(CommandLine, ATableBecomesAGrammarThatTransliteratesAFile) {
  const std::string tables = std::string(QM_SOURCE_DIR) + "/examples/tables/";
  const Outcome r = Quelmor({"--answer", tables + "capitals.txt", "--answer", "Remarks column=C", "--answer", "OK",
                             "--answer", "Yes", "--menu", "Make grammar from table...", "--answer",
                             tables + "words.txt", "--answer", "OK", "--answer", "1", "--answer", "words.new", "--menu",
                             "Transliterate text file...", "--dump", "Grammar"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quelmor: open dialog \"Select a file:\" -> " + tables + "capitals.txt (answered)\n"
            "quelmor: question \"Grammar from a table\" -> 49=\"C\" (answered)\n"
            "quelmor: question \"Grammar from a table\" -> OK (answered)\n"
            "quelmor: question \"Check determinism ?\" -> Yes (answered)\n"
            "quelmor: open dialog \"Select a file:\" -> " + tables + "words.txt (answered)\n"
            "quelmor: question \"Transliterate a text file\" -> OK (answered)\n"
            "quelmor: text entry \"Start from record...\" -> \"1\" (answered)\n"
            "quelmor: save dialog \"Save file as:\" (text file, default name \"words.txt.new\") -> words.new (answered)\n"
            "quelmor: alert \"4 records have been processed…\" -> OK (default)\n");
  const std::string out = r.out.substr(r.out.find('\n') + 1);   // after the line with the date
  EXPECT_EQ(out,
            "POSLONG\n"
            "_mm(60.0000) _striated\n"
            "gram#1[1] [2] a97  --> b65  [the first letter]\n"
            "gram#1[2] [3] a98  --> b66 \n"
            "gram#1[3] [4] a99  --> b67 \n"
            "gram#1[4] [5] a100  --> b68 \n"
            "gram#1[5] [6] a101  --> b69  [the most frequent]\n");
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')).rfind("// Created from file ‘capitals.txt’ - Date: ", 0), 0u) << r.out;
  EXPECT_EQ(Slurp(dir + "/words.new"), "A BEAD\nCAB\n\nBAD DEED\n");
}

TEST_F(CommandLine, TheSetUpIsLaunchedThroughTheLaunchTable) {
  Outcome r = Quelmor({"--menu", "Open audio and MIDI set-up"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "quelmor: 'Open audio and MIDI set-up': Application 'AMDS' cannot be found. Perhaps you need to add it to "
            "the launch table (" + RealDir() + "/config/Quelmor/launch-table)\n");
  // The table's program runs, without a shell: the argument reaches it whole.
  fs::create_directories(dir + "/config/Quelmor");
  Put("config/Quelmor/launch-table", "# the patch bay\nAMDS /usr/bin/touch 'set up; done'\n");
  ::chmod((dir + "/config/Quelmor/launch-table").c_str(), 0600);
  r = Quelmor({"--menu", "Open audio and MIDI set-up"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (int i = 0; i < 500 && !fs::exists(dir + "/set up; done"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(dir + "/set up; done"));
}

// Pictures at the end of the run: the README's two pictures of the example project,
// the item graphic and the piano roll, are the golden ones.
TEST_F(CommandLine, TheWindowsPicturesAreWrittenAsPNG) {
  const std::string blues = std::string(QM_SOURCE_DIR) + "/examples/blues/";
  Outcome r = Quelmor({"--midi-log", "/dev/null", "--menu", "Produce items", "--menu", "Play selection", "--render",
                       "Graphic=roll.png", blues + "-se.graphics", blues + "-gr.blues"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Use piano roll display ?\" -> Yes (default)"), std::string::npos) << r.err;
  r = Quelmor({"--midi-log", "/dev/null", "--answer", "Yes", "--answer", "No", "--answer", "No", "--menu",
               "Produce items", "--menu", "Play selection", "--render", "graphic=item.png", blues + "-se.graphics",
               blues + "-gr.blues"});
  EXPECT_EQ(r.status, 0) << r.err;
  // At a pixel for 40 ms: the roll of the 37-second item starts at x 31 with its first
  // chord, whose C3 lies on the lowest line of the scale, at y 123; the item's first
  // box starts at x 13, below the ruler's axis, and the picture is as wide as the 37
  // seconds and 30 characters more (the window is narrower) and as high as the window.
  ExpectPngs({{dir + "/roll.png", 1006, 133, {{35, 124, 0x8C6135}, {3, 126, 0x007575}}, "pictures/blues-piano-roll.png"},
              {dir + "/item.png", 1118, 456, {{13, 44, 0x000000}, {13, 14, 0x000000}}, "pictures/blues-item.png"}});
}

TEST_F(CommandLine, APictureThatCantBeWrittenFailsTheRun) {
  const std::vector<RunCase> cases = {
      {"not a graphic window", {"--render", "Data=x.png", "g.qmgr"}, 2,
       "quelmor: --render needs a graphic window and a file: 'Graphic=FILE.png', not 'Data=x.png'\n", ""},
      {"no file", {"--render", "Graphic", "g.qmgr"}, 2,
       "quelmor: --render needs a graphic window and a file: 'Graphic=FILE.png', not 'Graphic'\n", ""},
      {"nothing drawn", {"--menu", "Produce items", "--render", "Object Prototypes=x.png", "g.qmgr"}, 1,
       "quelmor: the Object Prototypes window shows no picture to write to 'x.png'\n", ""},
      {"onto a document of the run", {"--menu", "Produce items", "--render", "Graphic=-ho.t", "g.qmgr"}, 2,
       "quelmor: the picture '-ho.t' is the document '{dir}/-ho.t' of this run, which the picture would replace\n",
       ""},
  };
  ExpectNothingWritten(cases);
}

}  // namespace
