/*
 * Runs the readers of grammar text on short strings and checks what they return and where they
 * leave the cursor. Most take the address of a text pointer and move it past what they accept, so
 * a caller can chain them along a line. Further results go to output arguments and to shared state
 * such as NotQMCase, ParamInit and the trace window, which the tests reset or read around the
 * calls. The last test covers the flag and script tables, which hand out numbers and grow as
 * entries are added.
 */
#include <string>
#include <utility>

#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/flags.h"
#include "grammar/k_parameters.h"
#include "grammar/procedures.h"
#include "grammar/rule_syntax.h"
#include "scripts/script_lines.h"
#include "tests/support/qm_test.h"

namespace {

// Messages of the readers are checked through the text of the trace window. A test that expects
// one particular message clears the window first, so that earlier output does not count.
class RuleSyntax : public QmTest {
 protected:
  static void ClearTrace() { TEH[wTrace]->SetText(""); }
  static std::string Trace() { return U8(WindowText(wTrace)); }
};

// The rest of the text after a reader ran on it.
template <class Reader>
std::string After(const std::string& text, Reader read) {
  // The cursor points into the caller's text. Returning it builds a new string, so the result
  // stays valid after a temporary text is gone.
  const char* p = text.c_str();
  read(&p);
  return p;
}

TEST_F(RuleSyntax, RemarksTypesAndModes) {
  // The inner "]" only brings the nesting count from 2 back to 1, so the remark goes on to the
  // second one. Blanks before, between and after remarks are skipped as well.
  EXPECT_EQ(After("  [a [b] c] /* d */ x", [](const char** p) { EXPECT_EQ(SkipRem(p), 1); }), "x");
  // "]" and "*/" close one level of the same count.
  EXPECT_EQ(After("[a /* b] */ x", [](const char** p) { EXPECT_EQ(SkipRem(p), 1); }), "x");
  After("[open", [](const char** p) { EXPECT_EQ(SkipRem(p), 0); });

  // The type is -1 when no type word is found, and the cursor then stays at the start of the text.
  struct TypeCase {
    const char* text;
    int type;
    const char* rest;
  };
  const TypeCase types[] = {
      {" sub1", SUB1type, ""},        // "SUB" is refused because "1" follows it
      {"ORD [comment]", ORDtype, " [comment]"},
      {"poslong x", POSLONGtype, " x"},
      {"RNDx", -1, "RNDx"},
      {"LINEAR", -1, "LINEAR"},
  };
  for (const TypeCase& c : types) {
    // Cleared for each case, so that a 1 set by SUB1 or POSLONG cannot pass for the result of the
    // next word.
    NotQMCase[2] = 0;
    EXPECT_EQ(After(c.text, [&](const char** p) { EXPECT_EQ(GetSubgramType(p), c.type) << c.text; }), c.rest);
    EXPECT_EQ(NotQMCase[2], c.type == SUB1type || c.type == POSLONGtype ? 1 : 0) << c.text;
  }

  struct ModeCase {
    const char* text;
    int subgramType, mode;
    const char* rest;
  };
  // Without a mode word the subgrammar type decides: ORD gives 1, as LEFT does, and TEM gives 0.
  const ModeCase modes[] = {
      {"LEFTA --> b", RNDtype, 1, "A --> b"},   // no word boundary is needed
      {"a --> b", ORDtype, 1, "a --> b"},
      {"right a --> b", ORDtype, 2, " a --> b"},
      {"a --> b", TEMtype, 0, "a --> b"},
      {"RIGHT a --> b", SUBtype, 2, " a --> b"},
  };
  for (const ModeCase& c : modes)
    EXPECT_EQ(After(c.text, [&](const char** p) { EXPECT_EQ(GetMode(p, c.subgramType), c.mode) << c.text; }),
              c.rest);
  EXPECT_EQ(Trace(), "");
  // A LIN subgrammar overrides the written mode with 1 and says so. The empty trace checked just
  // before shows that the cases above drew no message.
  After("Rnd a --> b", [](const char** p) { EXPECT_EQ(GetMode(p, LINtype), 1); });
  EXPECT_EQ(Trace(), "‘Rnd’ ignored in this rule.  Forced to ‘LEFT’ because of subgrammar type.\r");
}

TEST_F(RuleSyntax, OperatorsAndEmptyArguments) {
  struct ArgCase {
    const char* text;
    int op;
    const char* left;
    const char* right;
    int notQM0, notQM3;
  };
  const ArgCase cases[] = {
      {"A B --> a [x]", 1, "A B ", "a ", 0, 1},
      {"A <-> a", 0, "A ", "a", 0, 0},
      {"A --> a <-- b", 1, "A ", "a <-- b", 0, 1},   // "--> " is looked for before "<-- "
      {"A -->", 1, "A ", "", 1, 1},
      {"--> a", -1, "", "", 0, 1},
  };
  for (const ArgCase& c : cases) {
    NotQMCase[0] = 0;
    // Starts at 1 so that the "<->" case, which expects 0, proves that GetArg clears it and does
    // not merely leave it alone.
    NotQMCase[3] = 1;
    const std::string text = c.text;
    const char* p = text.c_str();
    const char *ls = nullptr, *le = nullptr, *rs = nullptr, *re = nullptr;
    ASSERT_EQ(GetArg(&p, &ls, &le, &rs, &re), c.op) << c.text;
    EXPECT_EQ(NotQMCase[0], c.notQM0) << c.text;
    EXPECT_EQ(NotQMCase[3], c.notQM3) << c.text;
    // A refused line may leave the four bounds null, and no string can be built from those.
    if (c.op < 0) continue;
    // The two ends differ: le points at the last character of the left argument, re just past the
    // right one. In "A <-> a", le is on the blank before the operator.
    EXPECT_EQ(std::string(ls, le + 1), c.left) << c.text;
    EXPECT_EQ(std::string(rs, re), c.right) << c.text;
  }

  // A separator line holds none of the three operators, wherever one begins.
  const std::pair<const char*, bool> separators[] = {
      {"-----", true}, {"-", true}, {"--", true}, {"-<-", true}, {"- > < -", true}, {"-a-b-", true},
      {"-<->-", false}, {"--->-", false}, {"-<---", false}, {"- <-- -", false}, {"-<<->-", false},
      {"---x", false}, {"x---", false}, {"", false},
  };
  // A separator also has to begin and end with "-", while other characters may stand between, as
  // in "-a-b-". "--->-" fails because "-->" begins at its second character.
  for (const auto& [text, separator] : separators) EXPECT_EQ(IsSubgramSeparator(text), separator) << text;

  // The words are matched in lower case only and must end there, so "Nil" and "nilx" are left
  // unread.
  NotQMCase[0] = 0;
  EXPECT_EQ(After("nil [x]", [](const char** p) { EXPECT_EQ(GetNilString(p), 1); }), " [x]");
  EXPECT_EQ(NotQMCase[0], 1);
  EXPECT_EQ(After("null", [](const char** p) { EXPECT_EQ(GetNilString(p), 1); }), "");
  EXPECT_EQ(After("nilx", [](const char** p) { EXPECT_EQ(GetNilString(p), 0); }), "nilx");
  EXPECT_EQ(After("Nil", [](const char** p) { EXPECT_EQ(GetNilString(p), 0); }), "Nil");
}

TEST_F(RuleSyntax, NumericArgumentsInTheirForms) {
  // A null rest marks a refused argument: only the returned value is compared, and the other
  // columns of that row are not used.
  struct FormCase {
    int form;
    const char* text;
    int32_t result, out1, out2;
    int isk;
    const char* rest;
  };
  const int32_t E = kArgumentError;
  // A K number comes back as its negative less one: K5 gives -6, with isk set and the initial
  // value in out2. So in "(K3 = -4)" result and out2 are both -4 for different reasons. Form 3
  // returns the second number and puts the first in out1. Form 5 drops the decimal point: "-1.25"
  // gives -125 in out2 and 2 decimals in out1, and -1 there means no point was written.
  const FormCase cases[] = {
      // Weights: plain, with a change, infinite, K forms.
      {1, "<50> a", 50, 0, E, 0, " a"},
      {1, "< 50 -3 > a", 50, -3, E, 0, " a"},
      {1, "‹2147483646›", 2147483646, 0, E, 0, ""},
      {1, "<∞>", kInfiniteWeight, 0, E, 0, ""},
      {1, "<K5>", -6, 0, E, 1, ""},
      {1, "<K5=20+1>", -6, 1, 20, 1, ""},
      {1, "<5+2147483647>", 5, 2147483647, E, 0, ""},
      // Refused weights, among them every value that would not fit in 32 bits.
      {1, "<∞+1>", E, 0, E, 0, nullptr},
      {1, "<5=3>", E, 0, E, 0, nullptr},
      {1, "<5x>", E, 0, E, 0, nullptr},
      {1, "<5 - 3>", E, 0, E, 0, nullptr},
      {1, "<2147483647>", E, 0, E, 0, nullptr},
      {1, "<4294967297>", E, 0, E, 0, nullptr},
      {1, "<5+2147483648>", E, 0, E, 0, nullptr},
      {1, "<5-99999999999>", E, 0, E, 0, nullptr},
      {1, "<K5=2147483648>", E, 0, E, 1, nullptr},
      {1, "<K99999999999>", E, 0, E, 1, nullptr},
      // Form 2 and the K forms of controls.
      {2, "(-12) x", -12, 0, E, 0, " x"},
      {2, "(K3 = -4)", -4, 0, -4, 1, ""},
      {2, "(2147483648)", E, 0, E, 0, nullptr},
      // Forms 3, 4, 5.
      {3, "(64, 3)", 3, 64, E, 0, ""},
      {3, "(64;3)", E, 0, E, 0, nullptr},
      {4, "(-16384)", 0, 0, -16384, 0, ""},
      {5, "(-1.25)", 0, 2, -125, 0, ""},
      {5, "(7)", 0, -1, 7, 0, ""},
      {5, "(1.2.3)", E, -1, E, 0, nullptr},
  };
  for (const FormCase& c : cases) {
    const std::string text = MR(c.text);
    const char* p = text.c_str();
    // Preset to the error value, so a case that expects E in out2 shows that no second value was
    // stored.
    int32_t out1 = 0, out2 = E;
    int isk = 0;
    EXPECT_EQ(GetArgument(c.form, &p, &out1, &out2, &isk, nullptr, nullptr, nullptr), c.result) << c.text;
    if (c.rest == nullptr) continue;
    EXPECT_EQ(out1, c.out1) << c.text;
    EXPECT_EQ(out2, c.out2) << c.text;
    EXPECT_EQ(isk, c.isk) << c.text;
    EXPECT_EQ(U8(p), c.rest) << c.text;
  }

  // Forms 6 and 7 leave the cursor on what ended the text.
  const std::string mm = "(1 20) x";
  // The blank between the digits is passed over, so "1 20" reads as 120, and the closing bracket
  // is left for the caller.
  const char* p = mm.c_str();
  double x = 0.;
  EXPECT_EQ(GetArgument(6, &p, nullptr, nullptr, nullptr, &x, nullptr, nullptr), 1);
  EXPECT_EQ(x, 120.);
  EXPECT_EQ(std::string(p), ") x");
  // Form 7 gives a reduced fraction: 6/4 becomes 3/2, 1.5 also becomes 3/2, and zero becomes 0/1.
  // A zero denominator, an empty argument and a second point are errors.
  for (const char* text : {"(6/4)", "(1.5)", "(-3/2)", "(0)", "(2/0)", "()", "(1.2.3)"}) {
    const std::string t = text;
    p = t.c_str();
    int32_t num = 0, den = 0;
    const int32_t r = GetArgument(7, &p, nullptr, nullptr, nullptr, nullptr, &num, &den);
    const std::string got = r == E ? "error" : std::to_string(num) + "/" + std::to_string(den);
    const std::string want = t == "(6/4)" || t == "(1.5)" ? "3/2" : t == "(-3/2)" ? "-3/2" : t == "(0)" ? "0/1" : "error";
    EXPECT_EQ(got, want) << text;
  }
  ClearTrace();
  const std::string tooLong = "(" + std::string(200, '1') + ")";
  p = tooLong.c_str();
  EXPECT_EQ(GetArgument(6, &p, nullptr, nullptr, nullptr, &x, nullptr, nullptr), E);
  EXPECT_EQ(Trace(), "Too long argument in performance control or procedure\r");
}

TEST_F(RuleSyntax, ProceduresAndTheirArguments) {
  int32_t g = 0, r = 0;
  double x = 0.;
  int16_t seed = -1;
  // Joins the result code and the unread text, so one comparison covers both. The outputs g, r, x
  // and seed are shared by all calls and must be checked before a later read overwrites them.
  auto read = [&](const std::string& text, int where, int igram = 1) {
    const std::string t = MR(text);
    const char* p = t.c_str();
    const int result = GetProcedure(igram, &p, where, &g, &r, &x, &seed);
    return std::to_string(result) + "|" + U8(p);
  };
  EXPECT_EQ(read(" _GOTO(2,3) x", kRightArgument), "0| x");
  EXPECT_EQ(g, 2);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(read("_failed(1,12)", kRightArgument), "1|");
  EXPECT_EQ(read("_repeat(4)", kRightArgument), "2|");
  EXPECT_EQ(g, 4);
  // With a K argument r receives the K number and ParamInit its initial value. The value 2 stays
  // set for the rest of the test: the refusal of "_repeat(K9=3)" below depends on it.
  EXPECT_EQ(read("_repeat(K9=2)", kRightArgument), "2|");
  EXPECT_EQ(r, 9);
  EXPECT_EQ(ParamInit[9], 2);
  EXPECT_EQ(read("_repeat(K9=2)", kRightArgument), "2|");   // the same initial value again
  EXPECT_EQ(read("_traceoff _x", kProcedureLine), "10| _x");
  EXPECT_EQ(read("_destru", kProcedureLine), "11|");
  EXPECT_EQ(read("_destru", kRightArgument), "11|");   // also the rule's own procedure
  EXPECT_EQ(read("_randomize", kProcedureLine), "12|");
  EXPECT_EQ(read("_mm(72.5)", kProcedureLine), "13|");
  EXPECT_EQ(x, 72.5);
  EXPECT_EQ(read("_srand(32767)", kProcedureLine), "16|");
  EXPECT_EQ(seed, 32767);
  // Not recognised where they stand: the reader leaves them.
  EXPECT_EQ(read("_randomize", kRightArgument), "-8|_randomize");
  // Here the code of the procedure is returned although the cursor has not moved, so a result
  // other than -8 does not prove that the text was consumed.
  EXPECT_EQ(read("_srand(5)", kRightArgument), "16|_srand(5)");
  EXPECT_EQ(read("_nothing", kRightArgument), "-8|_nothing");
  EXPECT_EQ(Trace(), "");

  struct Refusal {
    const char* text;
    int where;
    const char* message;
  };
  // The limits are tried from the refused side: K0 and K128 around 1 to 127, and 32768 just above
  // the seed 32767 accepted earlier. In "_mm(x" the text ends where the bracket is due, so the
  // character reported is the terminating zero.
  const Refusal refusals[] = {
      {"_goto(1,2)", kLeftArgument, "‘_goto’ may only occur be in the right argument or a rule.\r"},
      {"_goto (1,2)", kRightArgument, "Expecting ‘(’ after ‘_goto’. Found a space instead.\r"},
      {"_gotox", kRightArgument, "Expecting ‘(’ after ‘_goto’. Found ‘x’ instead.\r"},
      {"_goto(a,2)", kRightArgument, "Invalid grammar index after ‘_goto’ or ‘_failed’\r"},
      {"_goto(1, 2)", kRightArgument, "Invalid rule index after ‘_goto’ or ‘_failed’\r"},
      {"_repeat(x)", kRightArgument, "\rIncorrect or missing argument after ‘_repeat’"},
      {"_repeat(K0)", kRightArgument, "‘<K0>’ not accepted. Range [1,127]\r"},
      {"_repeat(K128)", kRightArgument, "‘<K128>’ not accepted. Range [1,127]\r"},
      {"_repeat(K9=3)", kRightArgument, "Initial value of ‘<K9>’ already set to 2…\r"},
      {"_destru", kLeftArgument, "‘_destru’ should be on top of a subgrammar or in the right argument of a rule.\r"},
      {"_mm(x", kProcedureLine, "Expecting ‘)’ after ‘_mm’. Found ‘’ (ASCII 0) instead.\r"},
      {"_mm()", kProcedureLine, "\rIncorrect or missing argument after ‘_mm’"},
      {"_srand(32768)", kProcedureLine, "\rIncorrect argument in ‘_srand(32768)’. Range is 0..32767"},
      {"_srand(x)", kProcedureLine, "\rIncorrect or missing argument after ‘_srand’"},
      {"_print", 4, "Can't accept rule procedure in glossary.\r"},
  };
  for (const Refusal& c : refusals) {
    ClearTrace();
    // Only the code is compared; where the cursor stops after a refusal is left open.
    EXPECT_EQ(read(c.text, c.where).substr(0, 3), "-4|") << c.text;
    EXPECT_EQ(Trace(), c.message) << c.text;
  }
  // A metronome not on top of the first subgrammar is noted and still read.
  ClearTrace();
  EXPECT_EQ(read("_mm(60)", kProcedureLine, 2), "13|");
  EXPECT_EQ(Trace(), "\r‘_mm’ should always be on top of the first subgrammar.");

  // Gives 1 when the whole line is procedures and remarks, 0 when anything else stands in it, and
  // ABORT for a procedure that is refused on such a line.
  auto procedureLine = [](const char* text) {
    const std::string t = text;
    const char* p = t.c_str();
    return SkipGramProc(&p);
  };
  EXPECT_EQ(procedureLine("_mm(60) _striated _srand(3) [tempo]"), 1);
  EXPECT_EQ(procedureLine("_destru a"), 0);
  EXPECT_EQ(procedureLine("a _destru"), 0);
  EXPECT_EQ(procedureLine("_x"), 0);
  EXPECT_EQ(procedureLine("_goto(1,1)"), ABORT);
}

TEST_F(RuleSyntax, FlagsAndScriptLines) {
  EXPECT_EQ(CreateFlag("up"), 1);
  EXPECT_EQ(CreateFlag("down"), 2);
  EXPECT_EQ(CreateFlag("up"), 1);
  // Enough names to make the tables grow. Numbers start at 1, so flag 40 needs at least 41
  // entries.
  for (int i = 3; i <= 40; ++i) EXPECT_EQ(CreateFlag(("f" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(Jflag, 40);
  EXPECT_GT(MaxFlag, 40);
  EXPECT_STREQ(*(*p_Flagname)[40], "f40");
  EXPECT_EQ((*p_Flag)[40], 0);

  ASSERT_EQ(GetScriptSpace(), 1);
  EXPECT_EQ(CreateEventScript("Select all", 0), 0);
  // With 0 as second argument an identical line gets its old number back; with 1 a new entry is
  // made even for the same text, as the run of "Copy" below shows by its rising numbers.
  EXPECT_EQ(CreateEventScript("Select all", 0), 0);
  EXPECT_EQ(CreateEventScript("Select all", 1), 1);
  EXPECT_EQ(CreateEventScript("[label] Select all -- why", 0), 2);
  EXPECT_EQ(CreateEventScript("Unknown words", 0), ABORT);
  EXPECT_EQ(Trace(), ">>> Script aborted on: Unknown words\r");
  // The unknown line took no number, so the count is still 3 and the next entry gets index 3.
  // Twenty more end at index 22, which needs room for 23.
  EXPECT_EQ(Jscriptline, 3);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CreateEventScript("Copy", 1), 3 + i);
  EXPECT_GE(MaxScript, 23);
  ASSERT_EQ(ReleaseScriptSpace(), OK);
  // Once the script space is released, even a known line is refused until the space is made again.
  EXPECT_EQ(CreateEventScript("Copy", 0), ABORT);
}

}  // namespace
