/*
 * Puts alphabet and grammar texts into their windows, runs CompilePatterns on them and checks the
 * tables, flags, trace and memory it leaves. The tests share the program's global state: the
 * windows are the input, and Jpatt with its parallel arrays is the output. One test follows a
 * successful compilation through recompiling and releasing; the others check that a refused
 * declaration leaves no pattern behind.
 */
#include <string>
#include <vector>

#include "app/window_activation.h"
#include "core/memory.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/time_patterns.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

using TimePatterns = QmTest;

void SetText(int w, const std::string& utf8) { TEH[w]->SetText(MR(utf8)); }
std::string Trace() { return U8(WindowText(wTrace)); }

// Equality is member by member, so ratios compare as written: 2/4 would not equal 1/2.
struct Pattern {
  std::string name;
  int32_t p, q;
  bool operator==(const Pattern&) const = default;
};

// Reads the first Jpatt entries of three parallel arrays; with Jpatt at 0 none of the arrays is
// touched.
std::vector<Pattern> Patterns() {
  std::vector<Pattern> v;
  for (int32_t i = 0; i < Jpatt; ++i) v.push_back({*(*p_Patt)[i], (*p_Ppatt)[i], (*p_Qpatt)[i]});
  return v;
}

// Lets a failed comparison print t1=1/2; it must stay in Pattern's namespace for the test library
// to find it.
std::ostream& operator<<(std::ostream& os, const Pattern& p) { return os << p.name << "=" << p.p << "/" << p.q; }

TEST_F(TimePatterns, SectionsOfBothWindows) {
  // Only the first TIMEPATTERNS section counts, up to its line of dashes. Remarks in brackets are
  // skipped, nested ones too, and a missing or repeated '=' is accepted: "t3 === 5/7" gives 5/7.
  SetText(wAlphabet,
          "a b\r"
          "TEMPLATES:\r"
          "[1] ?1\r"
          "-----\r"
          "TIMEPATTERNS:\r"
          "t1 = 1/2 [the next one has no '='] t2 3 / 4\r"
          "\r"
          "[alone]\r"
          "t3 === 5/7 [a remark [within] a remark] t5 = 1/3\r"
          "-----\r"
          "TIMEPATTERNS:\r"
          "ignored = 1/1\r");
  SetText(wGrammar, "-ho.demo\rTIMEPATTERNS:\rt4=2/3\r--------\rS --> a t1\r");
  // Taken before two compilations and one release, so the later check also fails if the second
  // compilation leaks the first one's tables.
  const int32_t start = MemoryUsed;
  responder.ExpectAlert("Since time-patterns are used you might want to use smooth time");
  ASSERT_EQ(CompilePatterns(), OK);
  // t4 comes last because the alphabet's section is read before the grammar's.
  EXPECT_EQ(Patterns(), (std::vector<Pattern>{{"t1", 1, 2}, {"t2", 3, 4}, {"t3", 5, 7}, {"t5", 1, 3}, {"t4", 2, 3}}));
  EXPECT_EQ(CompiledPt, 1);
  EXPECT_EQ(CompileOn, 0);
  EXPECT_EQ(Nw, wMetronom);
  EXPECT_EQ(Nature_of_time, 1);
  EXPECT_EQ(Trace(), "");

  // While a script runs, time becomes smooth without a question.
  ScriptExecOn = 1;
  ASSERT_EQ(CompilePatterns(), OK);
  ScriptExecOn = 0;
  EXPECT_EQ(Nature_of_time, 0);
  EXPECT_EQ(Trace(), "Since time-patterns were found, time was set to ‘smooth’.\r");

  ASSERT_EQ(ReleasePatternSpace(), OK);
  EXPECT_EQ(Jpatt + CompiledPt, 0);
  EXPECT_EQ(MemoryUsed, start);

  // No section anywhere: compiled, no pattern, no alert.
  SetText(wAlphabet, "a b\r");
  SetText(wGrammar, "S --> a\r");
  // The script run left this at 0; at 1, patterns would bring up the alert again.
  Nature_of_time = 1;
  ASSERT_EQ(CompilePatterns(), OK);
  EXPECT_EQ(Jpatt, 0);
  EXPECT_EQ(CompiledPt, 1);
}

TEST_F(TimePatterns, DuplicateRefused) {
  SetText(wAlphabet, "TIMEPATTERNS:\rt1 = 1/2\r--\r");
  // The clash is by name across both windows, whatever the ratio; t2, read just before it, is
  // dropped too.
  SetText(wGrammar, "TIMEPATTERNS:\rt2 = 1/4 t1 = 3/4\r--\rS --> t1\r");
  EXPECT_EQ(CompilePatterns(), ABORT);
  EXPECT_EQ(Trace(), "\rCan't accept t1\r§§§ Error code 48: same pattern(s) defined twice\rt2 = 1/4 t1 = 3/4\r");
  EXPECT_EQ(U8(WindowText(wMessage)), "Can't compile patterns");
  EXPECT_EQ(Jpatt + CompiledPt + CompileOn, 0);
  EXPECT_EQ(p_Patt, nullptr);
}

TEST_F(TimePatterns, RefusedDeclarations) {
  // 26 + 5 = 31 characters, one over the limit.
  const std::string name31 = "abcdefghijklmnopqrstuvwxyzabcde";
  struct Case {
    std::string line;
    // 0 for a malformed or overlong line, ABORT for a reserved word or a second definition.
    int result;
    std::string trace;   // UTF-8, before the offending line
  } cases[] = {
      {"t1 =", 0, "\rIncomplete time pattern: ratio missing.\r§§§ Error code 47: incorrect time value in pattern(s)\r"},
      {"t1 = 1", 0,
       "\rIncomplete time pattern: ratio denominator missing.\r§§§ Error code 47: incorrect time value in pattern(s)\r"},
      {"t1 = 1 2", 0, "\r‘/’ expected.\r§§§ Error code 47: incorrect time value in pattern(s)\r"},
      {"t1 = 1/x", 0, "\rNumber missing.\r§§§ Error code 47: incorrect time value in pattern(s)\r"},
      {"t1 = x/2", 0, "\rNumber missing.\r§§§ Error code 47: incorrect time value in pattern(s)\r"},
      {"t1 = 1/0", 0, "§§§ Error code 47: incorrect time value in pattern(s)\r"},
      {"t1 = 1/2 3t = 1/2", 0, "Can't make sense of “3t”\r§§§ Error code 46: incorrect time pattern name(s)\r"},
      {name31 + " = 1/2", 0,
       "\rMaximum length of pattern name: 30 chars.\r§§§ Error code 46: incorrect time pattern name(s)\r"},
      {"[" + std::string(200, 'x') + "] t1 = 1/2", 0, "\rToo long line in TIME PATTERNS.\r"},
      {"nil = 1/2", ABORT,
       "§§§ Error code 54: Reserved words ‘lambda’, ‘nil’, ‘empty’ and ‘null’ can't be redefined as terminals\r"},
      {"t1 = 1/2 t1 = 1/3", ABORT, "\rCan't accept t1\r§§§ Error code 48: same pattern(s) defined twice\r"},
  };
  for (const Case& c : cases) {
    SetText(wAlphabet, "TIMEPATTERNS:\r" + c.line + "\r-----\r");
    SetText(wGrammar, "");
    TEH[wTrace]->SetText("");
    // The trace and the error count are compared exactly, so both start afresh for each case.
    N_err = 0;
    EXPECT_EQ(CompilePatterns(), c.result) << c.line;
    EXPECT_EQ(Trace(), c.trace + c.line + "\r") << c.line;
    EXPECT_EQ(N_err, 1) << c.line;
    EXPECT_EQ(Jpatt + CompiledPt, 0);
  }
}

}  // namespace
