/*
 * Checks, character for character, the text that DisplayGrammar, ShowRule and ShowAlphabet put in
 * the trace window. A grammar is either compiled from text or built by hand: MakeGrammar comes
 * first because it allocates the rule slots, then Arguments fills the two sides of a rule, and the
 * test sets weights, modes and flags. Listings are added after the text already in the window, so
 * ClearTrace separates one expectation from the next. The grammars, K values, flags and clock are
 * globals, so what a test sets stays in force for its later calls.
 */
#include <climits>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "core/memory.h"
#include "core/metronome_settings.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_display.h"
#include "grammar/grammar_spaces.h"
#include "grammar/homomorphisms.h"
#include "grammar/k_parameters.h"
#include "grammar/name_tables.h"
#include "grammar/time_patterns.h"
#include "tests/grammar/token_dump.h"
#include "tests/support/qm_test.h"

namespace {

// A compiled grammar made through the tables: each rule's arguments are encoded as
// the compiler encodes them, the other fields are set by the test.
class GrammarDisplay : public MirrorAlphabetTest {
 protected:
  void SetUp() override {
    MirrorAlphabetTest::SetUp();
    // With 1 the tempo line ends in _striated; GlossaryListing sets 0 and gets _smooth.
    Nature_of_time = 1;
  }
  // Both release calls run whichever grammar the test built, so they must accept one that was
  // never filled: AlphabetListing builds neither.
  void TearDown() override {
    ReleaseGrammarSpace();
    ReleaseGlossarySpace();
    QmTest::TearDown();
  }
  static void ClearTrace() {
    TEH[wTrace]->SetText("");
    TEH[wTrace]->SetSelection(0, 0);
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }

  // Subgrammars of the given types, with room for the given numbers of rules.
  static void MakeGrammar(GramRec* g, const std::vector<int32_t>& types, const std::vector<int32_t>& rules) {
    // Subgrammars count from 1 and entry 0 stays blank, so two types take three records.
    g->p_subgram = GiveSpaceFor<SubgramRec>(static_cast<int64_t>(types.size()) + 1);
    (*g->p_subgram)[0] = SubgramRec{};
    g->number_gram = static_cast<int32_t>(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
      SubgramRec& sub = (*g->p_subgram)[i + 1];
      sub = SubgramRec{};
      sub.type = types[i];
      // A seed of -1 means none: no _srand is listed for such a subgrammar, while a seed of 5
      // gives "_srand(5)".
      sub.seed = -1;
      sub.number_rule = rules[i];
      sub.p_rule = GiveSpaceFor<RuleRec>(rules[i] + 1);
      // Slot 0 is filled as well, since rules count from 1. A subgrammar with 0 rules therefore
      // still owns an array of one record.
      for (int32_t j = 0; j <= rules[i]; ++j) {
        RuleRec r{};
        r.operator_ = 1;
        r.weight = r.currweight = 127;
        (*sub.p_rule)[j] = r;
      }
    }
    // The limits describe Gram alone, so building GlossGram leaves them as they were. MaxRul can
    // only grow here: rule counts {4, 1} leave it at 4 or more.
    if (g == &Gram) {
      MaxGram = g->number_gram;
      for (int32_t n : rules) MaxRul = n > MaxRul ? n : MaxRul;
    }
  }
  static RuleRec& Rule(GramRec* g, int i, int j) { return (*(*g->p_subgram)[i].p_rule)[j]; }

  // Encodes both arguments of rule j of subgrammar i as the compiler does.
  static void Arguments(GramRec* g, int i, int j, const std::string& left, const std::string& right) {
    for (int side = 0; side < 2; ++side) {
      const std::string text = MR(side == 0 ? left : right);
      const char* start = text.c_str();
      // The encoder takes an inclusive end, the last character and not one past it. An empty text
      // has no last character, so end is put back on start, at the terminating null; this is how
      // the empty right side of Y becomes "lambda".
      const char* end = start + text.size() - 1;
      char wild = 0;
      int status = 0;
      if (text.empty()) end = start;
      RuleRec& r = Rule(g, i, j);
      Hdl<RemoteContext> lc = nullptr, rc = nullptr;
      Hdl<FlagOp> flags = nullptr;
      // Glossary rules are encoded with subgrammar and rule number 0, and only rules of Gram pass
      // their real position.
      TokenArray a = Encode(0, g == &Gram ? i : 0, g == &Gram ? j : 0, &start, &end, &lc, &rc, &wild,
                            side == 0 ? kLeftArgumentText : kRightArgumentText, &flags, 0, &status);
      // A fatal assertion leaves only this helper, and the calling test goes on with the argument
      // still null.
      ASSERT_NE(a, nullptr) << text << "\n" << U8(WindowText(wTrace));
      RuleRec& again = Rule(g, i, j);   // the encoder may record procedures in the rule
      // The remote contexts are stored from the left side alone; flags are kept for each side
      // separately.
      if (side == 0) {
        again.p_leftarg = a;
        again.p_leftflag = flags;
        again.p_leftcontext = lc;
        again.p_rightcontext = rc;
      } else {
        again.p_rightarg = a;
        again.p_rightflag = flags;
      }
      (void)r;
    }
  }
};

TEST_F(GrammarDisplay, ListingOfACompiledGrammar) {
  MakeGrammar(&Gram, {RNDtype, ORDtype}, {4, 1});
  Arguments(&Gram, 1, 1, "S", "X Y");
  Arguments(&Gram, 1, 2, "X", "a /f/");
  // The weight and its increment are listed together, here as "<50+5>".
  Rule(&Gram, 1, 2).weight = 50;
  Rule(&Gram, 1, 2).incweight = 5;
  Arguments(&Gram, 1, 3, "Y", "");
  // A nonzero kweight replaces the plain weight by a K parameter: K2 holds 7, so the rule shows
  // "<K2=7>" and its 127 is not printed.
  Rule(&Gram, 1, 3).kweight = 2;
  Rule(&Gram, 1, 3).mode = 1;
  ParamInit[2] = ParamValue[2] = 7;
  Arguments(&Gram, 1, 4, "#(c) b (a)", "b _pause");
  // Operator 0 is written "<->", where the 1 given by MakeGrammar is written "-->".
  Rule(&Gram, 1, 4).operator_ = 0;
  SubgramRec& second = (*Gram.p_subgram)[2];
  second.tools[0] = 1;   // _pause
  second.seed = 5;
  // The listing puts _failed before _goto, although they are typed here in the other order.
  Arguments(&Gram, 2, 1, "/f = 2/ X", "b _destru _repeat(K2) _goto(1,1) _failed(2,1)");
  // The largest weight is printed as the infinity sign instead of a number.
  Rule(&Gram, 2, 1).weight = INT_MAX;
  Rule(&Gram, 2, 1).mode = 1;
  InitThere = 2;
  p_InitScriptLine = CopyName("Clear window");
  N_err = 0;

  TEH[wTrace]->SetText("// before");
  EXPECT_EQ(DisplayGrammar(&Gram, wTrace, 0, 1, 1), 1);
  EXPECT_EQ(Trace(),
            "// before\r"
            "INIT: Clear window\r"
            "RND\r"
            "_mm(60.0000) _striated\r"
            "[1] <127> RND S --> X Y\r"
            "[2] <50+5> RND X --> a /f +1/\r"
            "[3] <K2=7> LEFT Y --> lambda\r"
            "[4] <127> RND  #(c)b (a) <-> b _pause \r"
            "\r------------- SUBGRAMMAR #2 --------------\r"
            "ORD\r"
            "_pause _srand(5) \r"
            "[1] <∞> LEFT  /f = 2/ X --> b _destru  _repeat(K2) _failed(2,1) _goto(1,1)\r"
            "\rTIMEPATTERNS:\r"
            "t1 = 1/2  \r"
            "// 0 error(s)\r");
  // The listing is selected; bold and colours were forced on for it and given back.
  EXPECT_EQ(TEH[wTrace]->SelStart(), 9);
  EXPECT_EQ(TEH[wTrace]->SelEnd(), TEH[wTrace]->Length());
  EXPECT_EQ(TEH[wTrace]->StyleAt(10).face, 1);   // "INIT:"
  UseTextColor = 0;
  ClearTrace();
  EXPECT_EQ(DisplayGrammar(&Gram, wTrace, 0, 1, 1), 1);
  EXPECT_EQ(UseTextColor, 0);

  // The current values, as a derivation trace shows them.
  (*p_Flag)[1] = 3;
  // The current weight now differs from the initial 50 and is added after a colon, as "<50+5:55>".
  // The flag value 3 shows up the same way, as "/f +1: 3/".
  Rule(&Gram, 1, 2).currweight = 55;
  ClearTrace();
  char shown[kKShownTable] = {};
  // The last two arguments switch the weight and the mode word. With 1, 1 both appear; with 0, 0
  // neither does; with 1, 0 the weight stands without LEFT. The third call also passes no table
  // and prints a bare K2, where the second prints "K2=7".
  EXPECT_EQ(ShowRule(&Gram, 1, 2, wTrace, 1, shown, 1, 1, 1), 1);
  EXPECT_EQ(ShowRule(&Gram, 2, 1, wTrace, 1, shown, 1, 0, 0), 1);
  EXPECT_EQ(ShowRule(&Gram, 1, 3, wTrace, 0, nullptr, 0, 1, 0), 1);
  EXPECT_EQ(Trace(),
            "gram#1[2] <50+5:55> RND X --> a /f +1: 3/\r"
            "gram#2[1]  /f: 3/ X --> b _destru  _repeat(K2=7) _failed(2,1) _goto(1,1)\r"
            "[3] <K2> Y --> lambda\r");
  EXPECT_EQ(Dirty[wTrace], 1);
}

TEST_F(GrammarDisplay, ListingOfAGrammarText) {
  // The same display, now from compiled text. The tempo typed above RND is listed below it with
  // four decimals. Rules typed without a mode come out as RND in the first subgrammar and as LEFT
  // in the ORD one.
  TEH[wGrammar]->SetText(MR(
      "_mm(90) _smooth\r"
      "RND\r"
      "S --> A B\r"
      "<50+5> A --> a /f/\r"
      "<K2=7> LEFT B --> lambda\r"
      "-----------\r"
      "ORD\r"
      "_pause\r"
      "/f/ A --> mirror (= b C4) _repeat(2)\r"));
  ASSERT_EQ(CompileGrammar(1), 1) << Trace();
  ClearTrace();
  EXPECT_EQ(DisplayGrammar(&Gram, wTrace, 0, 1, 1), 1);
  EXPECT_EQ(Trace(),
            "\rRND\r"
            "_mm(90.0000) _smooth\r"
            "[1] <127> RND S --> A B\r"
            "[2] <50+5> RND A --> a /f +1/\r"
            "[3] <K2=7> LEFT B --> lambda\r"
            "\r------------- SUBGRAMMAR #2 --------------\r"
            "ORD\r"
            "_pause \r"
            "[1] <127> LEFT  /f/ A --> mirror(= b C4) _repeat(2)\r"
            "\rTIMEPATTERNS:\r"
            "t1 = 1/2  \r"
            "// 0 error(s)\r");
}

TEST_F(GrammarDisplay, RefusalsAndBrokenRules) {
  // No window text, no grammar, no such rule.
  EXPECT_EQ(DisplayGrammar(&Gram, wTrace, 0, 1, 1), 0);
  // The empty subgrammar sits in the middle, so the listing must go on past it to reach the third.
  MakeGrammar(&Gram, {RNDtype, RNDtype, RNDtype}, {1, 0, 1});
  Arguments(&Gram, 1, 1, "S", "a");
  Arguments(&Gram, 3, 1, "S", "b");
  EXPECT_EQ(DisplayGrammar(&Gram, wControlPannel, 0, 1, 1), 0);
  // One past the last rule, then one past the last subgrammar: both return 0 and write nothing.
  EXPECT_EQ(ShowRule(&Gram, 1, 2, wTrace, 0, nullptr, 0, 1, 1), 0);
  EXPECT_EQ(ShowRule(&Gram, 4, 1, wTrace, 0, nullptr, 0, 1, 1), 0);
  EXPECT_EQ(Trace(), "");

  // A subgrammar without rules is told and skipped.
  responder.ExpectAlert("Subgrammar 2 has no rules…");
  // Skipping is no failure: the result is still 1, and the heading of subgrammar 2 is printed
  // without a type line.
  EXPECT_EQ(DisplayGrammar(&Gram, wTrace, 0, 1, 1), 1);
  EXPECT_EQ(Trace(),
            "\rRND\r_mm(60.0000) _striated\r[1] <127> RND S --> a\r"
            "\r------------- SUBGRAMMAR #2 --------------\r"
            "\r------------- SUBGRAMMAR #3 --------------\r"
            "RND\r[1] <127> RND S --> b\r"
            "\rTIMEPATTERNS:\rt1 = 1/2  \r// 0 error(s)\r");

  // A rule whose flag or argument can't be written ends its line and the listing.
  Hdl<FlagOp> bad = GiveSpaceFor<FlagOp>(1);
  **bad = FlagOp{};
  (*bad)->flag = 99;
  Rule(&Gram, 1, 1).p_rightflag = bad;
  ClearTrace();
  EXPECT_EQ(ShowRule(&Gram, 1, 1, wTrace, 0, nullptr, 0, 1, 1), ABORT);
  EXPECT_EQ(Trace(), "[1] <127> RND S --> a\r");
  // Detached before the handle is disposed of, because the next DisplayGrammar reads this rule
  // again.
  Rule(&Gram, 1, 1).p_rightflag = nullptr;
  MyDisposeHandle(&bad);
  (*Rule(&Gram, 3, 1).p_rightarg)[1] = 99;   // terminal 99
  ClearTrace();
  responder.ExpectAlert("Subgrammar 2 has no rules…");
  EXPECT_EQ(DisplayGrammar(&Gram, wTrace, 0, 1, 1), 1);
  EXPECT_EQ(Trace(),
            "\rRND\r_mm(60.0000) _striated\r[1] <127> RND S --> a\r"
            "\r------------- SUBGRAMMAR #2 --------------\r"
            "\r------------- SUBGRAMMAR #3 --------------\r"
            "RND\r[1] <127> RND S --> 3.99  ???\r");
}

TEST_F(GrammarDisplay, GlossaryListing) {
  MakeGrammar(&GlossGram, {SUB1type}, {2});
  Arguments(&GlossGram, 1, 1, "X", "a b");
  Arguments(&GlossGram, 1, 2, "Y", "X c");
  Rule(&GlossGram, 1, 1).mode = Rule(&GlossGram, 1, 2).mode = 1;
  // A zero clock is printed as "_mm(0.0000)" and does not stop the listing.
  Pclock = 0.;   // no clock
  Nature_of_time = 0;
  EXPECT_EQ(DisplayGrammar(&GlossGram, wTrace, 0, 0, 0), 1);
  EXPECT_EQ(Trace(),
            "\r// ------------ GLOSSARY ------------\r\r"
            "_mm(0.0000) _smooth\r"
            "[1] X --> a b\r"
            "[2] Y --> X c\r"
            "\rTIMEPATTERNS:\rt1 = 1/2  \r// 0 error(s)\r");
}

TEST_F(GrammarDisplay, AlphabetListing) {
  // Cleared first so that the later check proves ShowAlphabet leaves the window unmarked, unlike
  // ShowRule, after which it is 1.
  Dirty[wTrace] = 0;
  EXPECT_EQ(ShowAlphabet(), 1);
  EXPECT_EQ(Trace(),
            "\rALPHABET:\r"
            "mirror\r"
            "a --> b\r"
            "b --> a\r"
            "ab --> ab\r"
            "c --> c\r"
            "C4 --> D4\r"
            "------------\r");
  EXPECT_EQ(Dirty[wTrace], 0);

  // A note image that names no terminal.
  (*(*p_NoteImage)[0])[61] = 999;
  ClearTrace();
  EXPECT_EQ(ShowAlphabet(), ABORT);

  // Without homomorphisms, the terminals alone.
  TEH[wAlphabet]->SetText("a b\rc\r");
  // Compiling again drops the mirror pairs, so the listing has no arrows or dashes. Each terminal
  // gets its own line, even a and b, which were typed on one.
  ASSERT_EQ(CompileAlphabet(), OK);
  ClearTrace();
  EXPECT_EQ(ShowAlphabet(), 1);
  EXPECT_EQ(Trace(), "\rALPHABET:\ra\rb\rc\r");
}

}  // namespace
