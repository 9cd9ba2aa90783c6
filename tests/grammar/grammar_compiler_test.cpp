#include <cstring>
#include <string>

#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/k_parameters.h"
#include "grammar/procedures.h"
#include "grammar/rule_weights.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/text_engine.h"
#include "scripts/execution.h"
#include "tests/grammar/token_dump.h"
#include "tests/support/qm_test.h"
#include "timing/item_reader.h"

namespace {

// An alphabet of the terminals a, b and c; every test writes its own grammar.
class GrammarCompiler : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
  }
  static void SetGrammar(const std::string& utf8) { TEH[wGrammar]->SetText(MR(utf8)); }
  static SubgramRec& Sub(int i) { return (*Gram.p_subgram)[i]; }
  static RuleRec& Rule(int i, int j) { return (*Sub(i).p_rule)[j]; }
};

TEST_F(GrammarCompiler, RewritesTheTextIntoItsCanonicalForm) {
  SetGrammar(
      "-ho.alphabet\r"
      "\r"
      "// A small grammar\r"
      "S --> A B\r"
      "<5+2> A <-> a\r"
      "gram#7[9] B --> b _destru [labels are rewritten]\r"
      "----------\r"
      "LIN\r"
      "_randomize\r"
      "A --> c\r"
      "-----\r");
  Dirty[wGrammar] = 0;
  // The selection stays on the same text however much is inserted before it.
  const std::string before = WindowText(wGrammar);
  const int32_t at = static_cast<int32_t>(before.find("A --> c"));
  TEH[wGrammar]->SetSelection(at, at + 7);
  // So does the selection being played when it lies in this window.
  LastComputeWindow = wGrammar;
  Sel1 = at;
  Sel2 = at + 7;

  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar),
            "-ho.alphabet\n"
            "\n"
            "// A small grammar\n"
            "RND\n"
            "_mm(60.0000) _striated\n"
            "gram#1[1] S --> A B\n"
            "gram#1[2] <5+2> A <-> a\n"
            "gram#1[3] B --> b _destru [labels are rewritten]\n"
            "----------\n"
            "LIN\n"
            "_randomize\n"
            "gram#2[1] A --> c\n"
            "-----\n");
  EXPECT_EQ(Dirty[wGrammar], 0);
  const std::string after = WindowText(wGrammar);
  EXPECT_EQ(after.substr(TEH[wGrammar]->SelStart(), TEH[wGrammar]->SelEnd() - TEH[wGrammar]->SelStart()),
            "A --> c");
  EXPECT_EQ(after.substr(Sel1, Sel2 - Sel1), "A --> c");
  EXPECT_EQ(WindowLines(wMessage), "Errors: 0");
  EXPECT_EQ(WindowLines(wTrace), "\n");

  // The records: the trailing separator made no third subgrammar.
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(JustCompiled, 1);
  EXPECT_EQ(CompileOn, 0);
  ASSERT_EQ(Gram.number_gram, 2);
  EXPECT_EQ(MaxGram, 2);
  EXPECT_EQ(Sub(1).number_rule, 3);
  EXPECT_EQ(Sub(1).type, RNDtype);
  EXPECT_EQ(Sub(2).type, LINtype);
  EXPECT_EQ(Sub(2).tools[kProcRandomize - kFirstTool], 1);
  EXPECT_EQ(WillRandomize, 1);
  EXPECT_EQ(Rule(1, 1).weight, 127);
  EXPECT_EQ(Rule(1, 2).weight, 5);
  EXPECT_EQ(Rule(1, 2).incweight, 2);
  EXPECT_EQ(Rule(1, 2).currweight, 5);   // the weights were reset
  EXPECT_EQ(Varweight, 1);
  EXPECT_EQ(Rule(1, 2).operator_, 0);
  EXPECT_EQ(Rule(1, 3).destru, 1);
  EXPECT_EQ(Rule(2, 1).mode, 1);   // LIN forces LEFT
  EXPECT_EQ(Rule(1, 3).oldgramindex, 7);
  EXPECT_EQ(Rule(1, 3).oldrulindex, 9);
  EXPECT_EQ(Sub(1).oldindex, 7);
  EXPECT_EQ(Dump(Rule(1, 1).p_leftarg), "T0:10");   // the start symbol
  EXPECT_EQ(Dump(Rule(1, 1).p_rightarg), "T4:1 T4:2");
  // "-->" in every rule but one with "<->": a grammar with procedures and tools is no true grammar.
  EXPECT_EQ(Gram.truegrammar, 0);

  // Compiled again, the canonical text stays as it is, and the date moves on.
  const std::string canonical = WindowText(wGrammar);
  const long date = CompileDate;
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowText(wGrammar), canonical);
  EXPECT_GT(CompileDate, date);
}

TEST_F(GrammarCompiler, LineParserWritesBackWhatItCompiled) {
  SetGrammar("S --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  TEH[wTrace]->SetText("");
  auto parse = [](const char* text, int display, int* p_isseparator) {
    CStringHandle line = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(std::strlen(text) + 1)));
    std::memcpy(*line, text, std::strlen(text) + 1);
    int ruleseen = 0, isrule = 0;
    int32_t igram = 0, irul = 0;
    const int r = ParseGrammarLine(line, &ruleseen, display, &igram, &irul, &isrule, p_isseparator);
    MyDisposeHandle(&line);
    return r;
  };
  // The pre-scan made room for one subgrammar of one rule: a second rule has none.
  int isseparator = 1;
  EXPECT_EQ(parse("<3> LEFT A --> b", 1, &isseparator), 2);
  EXPECT_EQ(parse("-----", 1, &isseparator), 1);
  EXPECT_EQ(isseparator, 1);
  EXPECT_EQ(WindowLines(wTrace), "------------------------\n");

  SetGrammar("S --> a\rS --> b\r-----\rA --> c\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  Gram.number_gram = 1;
  (*Gram.p_subgram)[1].number_rule = 1;
  TEH[wTrace]->SetText("");
  EXPECT_EQ(parse("<3> LEFT A --> b", 1, &isseparator), 0);
  EXPECT_EQ(isseparator, 0);
  EXPECT_EQ(parse("-----", 1, &isseparator), 0);
  EXPECT_EQ(Gram.number_gram, 2);
  EXPECT_EQ(WindowLines(wTrace), "gram#1[2] <3> LEFT A --> b\n------------------------\n");
}

TEST_F(GrammarCompiler, TargetsInSubstitutionSubgrammars) {
  // The encoder refuses procedures in such subgrammars; records that hold them anyway are told.
  SetGrammar("S --> A _goto(2,1)\r-----\rA --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  TEH[wTrace]->SetText("");
  N_err = 0;
  Sub(2).type = SUBtype;
  CheckGotoFailed();
  EXPECT_EQ(WindowLines(wTrace), "gram#1[1] contains ‘_goto’ addressing rule in ‘SUB’ or ‘SUB1’ or ‘POSLONG’ subgrammar.\n");
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(60.0000) _striated\ngram#1[1] S --> A _goto(2?,1)\n-----\nRND\ngram#2[1] A --> a\n");
  Sub(1).type = SUB1type;
  Rule(1, 1).repeat = 2;
  TEH[wTrace]->SetText("");
  CheckGotoFailed();
  EXPECT_EQ(WindowLines(wTrace),
            "gram#1 is ‘SUB’ or ‘SUB1’ or ‘POSLONG’ and should not contain ‘_repeat’.\n"
            "gram#1 is ‘SUB’ or ‘SUB1’ or ‘POSLONG’ and should not contain ‘_goto’.\n");
  EXPECT_EQ(N_err, 3);
}

TEST_F(GrammarCompiler, TempoLineFollowsTheSettings) {
  // Smooth time, 90 beats a minute: the metronome alone joins the grammar's procedure line.
  Nature_of_time = 0;
  Pclock = 2.;
  Qclock = 3.;
  SetGrammar("ORD\r_smooth\rS --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar), "ORD\n_mm(90.0000) _smooth\ngram#1[1] S --> a\n");

  // A metronome given, the nature of time on a line of its own.
  SetGrammar("_mm(120)\rS --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_smooth\n_mm(120)\ngram#1[1] S --> a\n");
  EXPECT_EQ(Qclock * 60. / Pclock, 120.);

  // No clock, and the nature of time given further down: the metronome alone in front of
  // a rule takes a line of its own.
  Pclock = 0.;
  SetGrammar("RND\rS --> a\r-----\r_smooth\rA --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(no clock)\ngram#1[1] S --> a\n-----\nRND\n_smooth\ngram#2[1] A --> a\n");
  ASSERT_EQ(CompileGrammar(1), OK);   // and the result compiles as it is
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(no clock)\ngram#1[1] S --> a\n-----\nRND\n_smooth\ngram#2[1] A --> a\n");
}

struct ErrorCase {
  const char* grammar;
  const char* trace;   // after the return that opens the compilation's report
  int errors;
  bool fatal;
};

TEST_F(GrammarCompiler, ErrorCodesOfTheLineParser) {
  const ErrorCase cases[] = {
      // 1 and 2: a document prefix the pre-scan skips but the compiler reads as a line.
      {"-mi.-\rA --> a\r",
       "\n§§§ Error code 1: too many grammars in gram#1 rule 0\n??? -mi.-\n", 1, true},
      {"-mi.x\rA --> a\r",
       "\n§§§ Error code 8: incorrect expression or bad derivation in gram#1 rule 1\n??? -mi.x\n"
       "\n§§§ Error code 2: too many rules in gram#1 rule 1\n??? A --> a\n",
       2, true},
      {"gram#1[1]\rA --> a\r", "\n§§§ Error code 5: rule incomplete in gram#1 rule 0\n??? gram#1[1]\n", 1, false},
      {"<5> LEFT\rA --> a\r", "\n§§§ Error code 5: rule incomplete in gram#1 rule 1\n??? <5> LEFT\n", 1, false},
      {"_mm(60)\r_mm(70)\rA --> a\r",
       "Instruction ‘_mm()’ should not appear more than once in the grammar\n"
       "§§§ Error code 7: subgrammar type in gram#1 rule 0\n??? _mm(70)\n",
       1, false},
      {"_striated\r_smooth\rA --> a\r",
       "Instruction ‘_smooth’ or ‘_striated’ should not appear more than once in the grammar\n"
       "§§§ Error code 7: subgrammar type in gram#1 rule 0\n??? _smooth\n",
       1, false},
      {"_randomize a\rA --> a\r",
       "This line should contain only procedures\n\n§§§ Error code 7: subgrammar type in gram#1 rule 0\n"
       "??? _randomize a\n",
       1, false},
      // A procedure line refused by its reader is an error too, not a line passed over.
      {"_srand(99999)\rA --> a\r",
       "\nIncorrect argument in ‘_srand(99999)’. Range is 0..32767\n"
       "§§§ Error code 7: subgrammar type in gram#1 rule 0\n??? _srand(99999)\n",
       1, false},
      {"A a\r", "\n§§§ Error code 8: incorrect expression or bad derivation in gram#1 rule 1\n??? A a\n", 1, false},
      // A type word after the first rule is read as a rule.
      {"A --> a\rORD\r", "\n§§§ Error code 8: incorrect expression or bad derivation in gram#1 rule 2\n??? ORD\n",
       1, false},
      {"[unclosed A --> a\r",
       "\n§§§ Error code 10: unterminated comment: can't find ‘]’ nor ‘*/’ in gram#1 rule 0\n??? [unclosed A --> a\n",
       1, false},
      {"A > B --> a\r",
       "Found illegal character ‘>’…\n\n§§§ Error code 15: argument syntax in gram#1 rule 1\n??? A > B --> a\n", 1,
       false},
      {"#a --> #a b\r",
       "Can't have only negative contexts in argument!\n\n§§§ Error code 15: argument syntax in gram#1 rule 1\n"
       "??? #a --> #a b\n",
       1, false},
      // Whether or not the right argument repeats them.
      {"#a --> b\r",
       "Can't have only negative contexts in argument!\n\n§§§ Error code 15: argument syntax in gram#1 rule 1\n"
       "??? #a --> b\n",
       1, false},
      {"#a #b --> #a c\r",
       "Can't have only negative contexts in argument!\n\n§§§ Error code 15: argument syntax in gram#1 rule 1\n"
       "??? #a #b --> #a c\n",
       1, false},
      {"#a -->\r",
       "Can't have only negative contexts in argument!\n\n§§§ Error code 15: argument syntax in gram#1 rule 1\n"
       "??? #a -->\n",
       1, false},
      {"<K0> A --> a\r",
       "‘<K0>’ not accepted.  Range [1,127]\n\n§§§ Error code 20: incorrect weight in gram#1 rule 1\n??? <K0> A --> a\n",
       1, false},
      {"<K128> A --> a\r",
       "‘<K128>’ not accepted.  Range [1,127]\n\n§§§ Error code 20: incorrect weight in gram#1 rule 1\n"
       "??? <K128> A --> a\n",
       1, false},
      {"<5 A --> a\r", "\n§§§ Error code 20: incorrect weight in gram#1 rule 1\n??? <5 A --> a\n", 1, false},
      // A target that writes back more captured pairs than its source captures could never be applied.
      {"A --> #a b\r",
       "More ‘#’ and ‘?’ in right argument than in left argument (left side 0, right side 1)\n\n"
       "§§§ Error code 15: argument syntax in gram#1 rule 1\n??? A --> #a b\n",
       1, false},
      {"#a A --> #a #b c\r",
       "More ‘#’ and ‘?’ in right argument than in left argument (left side 1, right side 2)\n\n"
       "§§§ Error code 15: argument syntax in gram#1 rule 1\n??? #a A --> #a #b c\n",
       1, false},
      // 29 is counted and the rule stays.
      {"? A --> ? ? A\r", "§§§ Error code 29: more '?' in right argument in gram#1 rule 1\n(left side 1, right side 2)\n",
       1, false},
      {"RND extra\rA --> a\r",
       "\n§§§ Error code 35: subgrammar type should be one single word:'ORD','LEFT','LIN','SUB' in gram#1 rule 0\n"
       "??? RND extra\n",
       1, false},
      {"SUB\rA --> a /f/\r",
       "\n§§§ Error code 49: /flags/ not allowed in SUB or SUB1 or POSLONG subgrammar or glossary in gram#1 rule 1\n"
       "??? A --> a /f/\n",
       1, false},
  };
  for (const ErrorCase& c : cases) {
    SetGrammar(c.grammar);
    TEH[wTrace]->SetText("");
    if (c.fatal) responder.ExpectAlert("Fatal error found.  Compilation aborted…");
    EXPECT_EQ(CompileGrammar(1), 0) << c.grammar;
    EXPECT_EQ(WindowLines(wTrace), std::string("\n") + c.trace) << c.grammar;
    EXPECT_EQ(N_err, c.errors) << c.grammar;
    EXPECT_EQ(CompiledGr, 0) << c.grammar;
    EXPECT_EQ(CompileOn, 0) << c.grammar;
  }
  // Once an error was found, the labels of the rules after it are not rewritten.
  SetGrammar("A a\rB --> b\r");
  EXPECT_EQ(CompileGrammar(1), 0);
  EXPECT_EQ(WindowLines(wGrammar), "A a\nB --> b\n");
  // Under a script the fatal alert is a line of the Trace window.
  SetGrammar("-mi.-\rA --> a\r");
  TEH[wTrace]->SetText("");
  ScriptExecOn = 1;
  EXPECT_EQ(CompileGrammar(1), 0);
  ScriptExecOn = 0;
  EXPECT_EQ(WindowLines(wTrace), "\n§§§ Error code 1: too many grammars in gram#1 rule 0\n??? -mi.-\n"
                                 "Fatal error found.  Compilation aborted…\n");
}

TEST_F(GrammarCompiler, TargetsWriteBackWhatTheirSourceCaptured) {
  // Negative contexts and wildcards written back, one for one or fewer.
  for (const char* rule : {"#a A --> #a b\r", "? A --> ? b\r", "#a ? A --> #a ? b\r", "#a ? A --> ? b\r",
                           "#a A --> b\r"}) {
    SetGrammar(std::string("S --> A\r") + rule);
    TEH[wTrace]->SetText("");
    EXPECT_EQ(CompileGrammar(1), OK) << rule << WindowLines(wTrace);
    EXPECT_EQ(N_err, 0) << rule;
  }
}

TEST_F(GrammarCompiler, KParameterInitialValues) {
  SetGrammar("<K3=5> S --> A\r<K3> A --> a\r<K3=5> A --> b\rA --> c _repeat(K4=2)\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(ParamInit[3], 5);
  EXPECT_EQ(ParamValue[3], 5);
  EXPECT_EQ(ParamInit[4], 2);
  // Parameters the grammar leaves without a value get 127.
  EXPECT_EQ(ParamInit[1], 127);
  EXPECT_EQ(ParamValue[127], 127);
  EXPECT_EQ(Rule(1, 1).kweight, 3);
  EXPECT_EQ(Rule(1, 1).weight, 127);   // bound to the value before each production
  EXPECT_EQ(Rule(1, 2).kweight, 3);
  EXPECT_EQ(Rule(1, 4).repeatcontrol, 4);
  EXPECT_EQ(NotQMCase[5], 1);
  Ctrlinit();
  EXPECT_EQ(Rule(1, 2).weight, 5);
  EXPECT_EQ(Rule(1, 4).repeat, 2);

  // A second, different initial value is refused; the values are set again by every compilation.
  SetGrammar("<K3=5> S --> A\r<K3=6> A --> a\r");
  TEH[wTrace]->SetText("");
  EXPECT_EQ(CompileGrammar(1), 0);
  EXPECT_EQ(WindowLines(wTrace),
            "\nInitial value of ‘<K3>’ already set to 5…\n\n§§§ Error code 20: incorrect weight in gram#1 rule 2\n"
            "??? <K3=6> A --> a\n");
  EXPECT_EQ(ParamInit[3], 5);
  EXPECT_EQ(ParamInit[4], 127);
}

TEST_F(GrammarCompiler, InitLine) {
  SetGrammar("INIT:   New project\rINIT: Clear window\rS --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(InitThere, 2);
  ASSERT_NE(p_InitScriptLine, nullptr);
  EXPECT_STREQ(*p_InitScriptLine, "New project");   // only the first is kept
  EXPECT_EQ(ScriptExecOn, 0);
  EXPECT_EQ(WindowLines(wGrammar), "INIT:   New project\nINIT: Clear window\nRND\n_mm(60.0000) _striated\ngram#1[1] S --> a\n");

  // A grammar without one forgets it.
  SetGrammar("S --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(InitThere, 0);
  EXPECT_EQ(p_InitScriptLine, nullptr);

  SetGrammar("INIT: make it so\rS --> a\r");
  TEH[wTrace]->SetText("");
  EXPECT_EQ(CompileGrammar(1), 0);
  EXPECT_EQ(WindowLines(wTrace), "\n>>> Script aborted on: make it so\nUnable to make sense of ‘INIT:’\n");
  EXPECT_EQ(Gram.p_subgram, nullptr);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompileOn, 0);
  EXPECT_EQ(N_err, 1);   // an error of the text, as a rule's is, though the space is released

  SetGrammar("INIT: " + std::string(200, 'x') + "\rS --> a\r");
  TEH[wTrace]->SetText("");
  EXPECT_EQ(CompileGrammar(1), 0);
  EXPECT_EQ(WindowLines(wTrace), "\nToo long argument for ‘INIT:’\n");
  EXPECT_EQ(N_err, 1);
}

TEST_F(GrammarCompiler, EmptyGrammarIsRefused) {
  // An empty window, and a window of headers and remarks: nothing compiled, and told so.
  for (const char* text : {"", "-ho.alphabet\r// nothing yet\r[a remark]\rCOMMENT:\rS --> a\r",
                           "-ho.alphabet\r[only a remark]\r-----\r"}) {
    SetGrammar(text);
    responder.ExpectAlert("Grammar is empty!");
    EXPECT_EQ(CompileGrammar(1), 0) << text;
    EXPECT_EQ(CompiledGr, 0) << text;
    EXPECT_EQ(CompileOn, 0) << text;
  }
  // Under a script the refusal is a line of the Trace window.
  SetGrammar("");
  TEH[wTrace]->SetText("");
  ScriptExecOn = 1;
  EXPECT_EQ(CompileGrammar(1), 0);
  ScriptExecOn = 0;
  EXPECT_EQ(WindowLines(wTrace), "Grammar is empty!\n");

  // The glossary compiler needs only the alphabet: in its mode the grammar counts as done.
  SetGrammar("[only a remark]\r");
  EXPECT_EQ(CompileGrammar(2), 1);
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(CompiledAl, 1);
  // One with errors is not done: the next task compiles it again and tells them.
  SetGrammar("ORD\r/f S --> A\r");
  EXPECT_EQ(CompileGrammar(2), 0);
  EXPECT_EQ(CompiledGr, 0);
}

TEST_F(GrammarCompiler, SubgrammarsAndSeparators) {
  // An empty subgrammar between two others stays; the one after the last separator goes.
  SetGrammar("S --> A\r-----\r-----\rA --> a\r-----\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  ASSERT_EQ(Gram.number_gram, 3);
  EXPECT_EQ(Sub(2).number_rule, 0);
  EXPECT_EQ(Sub(3).number_rule, 1);
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1] S --> A\n-----\n-----\nRND\ngram#3[1] A --> a\n-----\n");
  EXPECT_EQ(MaxGram, 3);
}

TEST_F(GrammarCompiler, GotoTargetsFollowTheRenumbering) {
  // The second subgrammar was labelled 3 (one was deleted): its rules become 2, and so
  // does the target that named them.
  SetGrammar(
      "gram#1[1] S --> A _goto(3,1)\r"
      "gram#1[2] S --> A _failed(3,0)\r"
      "-----\r"
      "gram#3[1] A --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(Rule(1, 1).gotogram, 2);
  EXPECT_EQ(Rule(1, 1).gotorule, 1);
  EXPECT_EQ(Rule(1, 2).failedgram, 2);
  EXPECT_EQ(Sub(2).oldindex, 3);
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1] S --> A _goto(2,1)\ngram#1[2] S --> A _failed(2,0)\n-----\n"
            "RND\ngram#2[1] A --> a\n");

  // Wrong targets are told, counted and marked in the text.
  SetGrammar("S --> A _goto(9,1)\rS --> A _failed(2,5)\r-----\rA --> a\r");
  TEH[wTrace]->SetText("");
  EXPECT_EQ(CompileGrammar(1), 0);
  EXPECT_EQ(N_err, 2);
  EXPECT_EQ(WindowLines(wTrace),
            "\ngram#1[1] has incorrect grammar index in ‘_goto’\ngram#1[2] has incorrect rule index in ‘_failed’\n");
  EXPECT_EQ(WindowLines(wGrammar), "gram#1[1] S --> A _goto(9?,1)\ngram#1[2] S --> A _failed(2,5?)\n-----\ngram#2[1] A --> a\n");

  // After an error the labels are stale: the one that reads gram#1[3] is rule 2's, whose
  // target is right and must stay as it is; rule 3's wrong target is told only.
  const char* stale = "A a\rgram#1[3] S --> B _goto(1,1)\rS --> A _goto(9,1)\r";
  SetGrammar(stale);
  TEH[wTrace]->SetText("");
  EXPECT_EQ(CompileGrammar(1), 0);
  EXPECT_EQ(N_err, 2);
  EXPECT_NE(WindowLines(wTrace).find("gram#1[3] has incorrect grammar index in ‘_goto’\n"), std::string::npos);
  EXPECT_EQ(WindowText(wGrammar), stale);
}

TEST_F(GrammarCompiler, GotoTargetsFollowOnContinuedLinesAndAfterRemarks) {
  // The subgrammars labelled 3 and 4 become 2 and 3. Each target is rewritten where the
  // compiler read it, and a second compilation of the new text jumps to the same place.
  const std::string tail = "-----\rgram#3[1] A --> a\r-----\rgram#4[1] A --> b\r";
  const std::string newTail = "-----\nRND\ngram#2[1] A --> a\n-----\nRND\ngram#3[1] A --> b\n";
  const std::string head = "RND\n_mm(60.0000) _striated\n";
  struct Case {
    const char* text;
    const char* rewritten;
  } cases[] = {
      {"gram#1[1] S --> A ¬\r _goto(3,1)\r", "gram#1[1] S --> A ¬\n _goto(2,1)\n"},
      {"/* a remark\rover two lines */ S --> A _goto(3,1)\r",
       "/* a remark\nover two lines */ gram#1[1] S --> A _goto(2,1)\n"},
      {"gram#1[1] S --> A /* not _goto(3,1) */ _goto(3,1)\r", "gram#1[1] S --> A /* not _goto(3,1) */ _goto(2,1)\n"},
      {"gram#1[1] S --> A ¬\r_failed(3,0)\r", "gram#1[1] S --> A ¬\n_failed(2,0)\n"},
  };
  for (const Case& c : cases) {
    SetGrammar(c.text + tail);
    ASSERT_EQ(CompileGrammar(1), OK) << c.text;
    const std::string first = WindowLines(wGrammar);
    EXPECT_EQ(first, head + c.rewritten + newTail) << c.text;
    const RuleRec rule = Rule(1, 1);
    EXPECT_EQ(rule.gotogram + rule.failedgram, 2) << c.text;
    CompiledGr = 0;
    ASSERT_EQ(CompileGrammar(1), OK) << c.text;
    EXPECT_EQ(WindowLines(wGrammar), first) << c.text;
    EXPECT_EQ(Rule(1, 1).gotogram + Rule(1, 1).failedgram, 2) << c.text;
  }

  // A wrong target is marked there too.
  for (const char* text : {"S --> A ¬\r _goto(9,1)\r-----\rA --> a\r",
                           "/* a remark\rover two lines */ S --> A _goto(9,1)\r-----\rA --> a\r"}) {
    SetGrammar(text);
    TEH[wTrace]->SetText("");
    EXPECT_EQ(CompileGrammar(1), 0) << text;
    EXPECT_EQ(WindowLines(wTrace), "\ngram#1[1] has incorrect grammar index in ‘_goto’\n") << text;
    EXPECT_NE(WindowLines(wGrammar).find("_goto(9?,1)"), std::string::npos) << WindowLines(wGrammar);
  }
}

TEST_F(GrammarCompiler, LabelsMissingOrWrong) {
  // Missing, wrong, without rule number, without digits: each gets its true position.
  SetGrammar("S --> A\rgram#1 A --> a\rgram#2[7] A --> b\r   gram#4[1]A --> c\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1] S --> A\ngram#1[2] A --> a\ngram#1[3] A --> b\n"
            "   gram#1[4]A --> c\n");
  EXPECT_EQ(Rule(1, 3).oldgramindex, 2);
  EXPECT_EQ(Rule(1, 3).oldrulindex, 7);
  EXPECT_EQ(Rule(1, 4).oldgramindex, 4);
  EXPECT_EQ(Rule(1, 4).oldrulindex, 1);
  EXPECT_EQ(Dump(Rule(1, 2).p_leftarg), "T4:1");   // no part of the rule was taken for its label
}

TEST_F(GrammarCompiler, TrueGrammarReport) {
  SetGrammar("S <-> A B\rA <-> a\rB <-> b\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(Gram.truegrammar, 1);
  EXPECT_EQ(ShowNotQM(), 1);

  SetGrammar("S --> A /f/\rA --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(Gram.truegrammar, 0);
  TEH[wTrace]->SetText("");
  responder.ExpectAlert("Not a true QM grammar…");
  EXPECT_EQ(ShowNotQM(), 0);
  EXPECT_EQ(WindowLines(wTrace),
            "\nThis is not a true QM grammar.\nThe following features are not standard:\n"
            "[1] No rule is valid for parsing.  Use ‘<->’ instead of ‘-->’\n[2] ‘/flag/’ programmed grammar(s)\n");
  // Flags are cleared at the end of a compilation.
  ASSERT_EQ(Jflag, 1);
  EXPECT_EQ((*p_Flag)[1], 0);

  // Not compiled: nothing to say.
  CompiledGr = 0;
  EXPECT_EQ(ShowNotQM(), 1);
}

TEST_F(GrammarCompiler, Determinism) {
  // Equal left arguments in different subgrammars are no choice.
  SetGrammar("S --> A B\rA --> a\rB --> b\r-----\rA --> b\rB --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  // The Trace window is cleared first; it is no document, so nothing asks to save it.
  Print(wTrace, "an earlier report\r");
  EXPECT_EQ(CheckDeterminism(&Gram), 1);
  EXPECT_EQ(WindowLines(wTrace), "\n");

  SetGrammar("S --> A B\rA --> a\rS --> B\rS --> A B\r-----\rA --> b\rA --> c\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  Dirty[wTrace] = 0;
  EXPECT_EQ(CheckDeterminism(&Gram), 0);
  // Every rule with equals after it heads a list of them, each written as the listing writes rules.
  EXPECT_EQ(WindowLines(wTrace),
            "\nThe following rules make the grammar non-deterministic:\n"
            "gram#1[1] <127> RND S --> A B\ngram#1[3] <127> RND S --> B\ngram#1[4] <127> RND S --> A B\n"
            "The following rules make the grammar non-deterministic:\n"
            "gram#1[3] <127> RND S --> B\ngram#1[4] <127> RND S --> A B\n"
            "The following rules make the grammar non-deterministic:\n"
            "gram#2[1] <127> RND A --> b\ngram#2[2] <127> RND A --> c\n");
}

TEST_F(GrammarCompiler, SameBuffer) {
  SetGrammar("S --> A B\rS --> A B\rS --> A\rA --> a\rB --> b\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(SameBuffer(Rule(1, 1).p_rightarg, Rule(1, 2).p_rightarg), 1);
  EXPECT_EQ(SameBuffer(Rule(1, 1).p_rightarg, Rule(1, 3).p_rightarg), 0);   // a prefix is not the same
  EXPECT_EQ(SameBuffer(Rule(1, 3).p_rightarg, Rule(1, 1).p_rightarg), 0);
  EXPECT_EQ(SameBuffer(Rule(1, 4).p_leftarg, Rule(1, 4).p_leftarg), 1);
  EXPECT_EQ(SameBuffer(nullptr, nullptr), 1);
  EXPECT_EQ(SameBuffer(Rule(1, 1).p_leftarg, nullptr), 0);
}

TEST_F(GrammarCompiler, PauseResumeStopAndEdits) {
  SetGrammar("S --> A\rA --> a\r");
  // A click pauses; with nothing else to do the pause resumes.
  ClickInFrontWindow();
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(Interrupted, 1);
  EXPECT_EQ(CompiledGr, 1);

  // Stop in the pause dialog, asked while a rule was encoded: the line failed, nothing stays.
  SetGrammar("S --> A\rA --> a\r");
  ClickInFrontWindow();
  plat::ClickDialogItem(ResumeStopPtr, 2);
  EXPECT_EQ(CompileGrammar(1), ABORT);
  EXPECT_EQ(Gram.p_subgram, nullptr);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompileOn, 0);
  EXPECT_EQ(ParamInit[1], kNoParamValue);

  // The same between two lines: the K parameters get their values.
  SetGrammar("S --> A\rA --> a\r");
  ClickInFrontWindow();
  plat::ClickDialogItem(ResumeStopPtr, 2);
  plat::SetButtonDown(false);   // the encoder polls only while the button is held
  EXPECT_EQ(CompileGrammar(1), ABORT);
  EXPECT_EQ(Gram.p_subgram, nullptr);
  EXPECT_EQ(ParamInit[1], 127);

  // The alphabet edited during the pause.
  QMActivateWindow(-10, wAlphabet);
  SetGrammar("S --> A\rA --> a\r");
  Dirty[wGrammar] = 1;
  ClickInFrontWindow();
  plat::PostKey('x');
  responder.ExpectAlert("Grammar or alphabet changed. Must recompile");
  EXPECT_EQ(CompileGrammar(1), ABORT);
  EXPECT_EQ(Dirty[wAlphabet], 1);
  EXPECT_EQ(Dirty[wGrammar], 1);
  EXPECT_EQ(CompileOn, 0);

  // A quit request pending from outside, here met while the edited alphabet is compiled again.
  SetGrammar("S --> A\rA --> a\r");
  EventState = QUIT;
  EXPECT_EQ(CompileGrammar(1), QUIT);
  EventState = NO;
  EXPECT_EQ(CompiledGr, 0);
  ASSERT_EQ(CompileAlphabet(), OK);
  EventState = STOP;
  EXPECT_EQ(CompileGrammar(1), STOP);
  EventState = NO;
  EXPECT_EQ(Gram.p_subgram, nullptr);
}

TEST_F(GrammarCompiler, TerminalsOfTheGrammarRecompileTheAlphabet) {
  SetGrammar("S --> 'x' <<y>> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(VoksInGrammar, 0);   // counted at the alphabet's compilation, released with the grammar space
  EXPECT_EQ(Jvok, 7);            // _ - a b c 'x' y
  EXPECT_EQ(Dump(Rule(1, 1).p_rightarg), "T3:5 T7:6 T3:2");
  EXPECT_EQ(AddVoksInGrammar(), 2);
  // Counted each time, never inside a remark.
  SetGrammar("S --> 'x' 'x' [ 'y' <<z>> ] a\r");
  EXPECT_EQ(AddVoksInGrammar(), 2);
}

TEST_F(GrammarCompiler, WeightReset) {
  SetGrammar("<3> S --> A\r<4-1> A --> a /f/\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  Rule(1, 1).currweight = 0;
  Rule(1, 2).currweight = 9;
  Varweight = Flagthere = ResetDone = 0;
  EXPECT_EQ(ResetRuleWeights(0), 1);
  EXPECT_EQ(Rule(1, 1).currweight, 3);
  EXPECT_EQ(Rule(1, 2).currweight, 4);
  EXPECT_EQ(Flagthere, 1);
  EXPECT_EQ(ResetDone, 1);
  // A mode beyond the four is refused, nothing changed.
  Rule(1, 1).currweight = 8;
  for (int mode : {-1, 4}) EXPECT_EQ(ResetRuleWeights(mode), ABORT) << mode;
  EXPECT_EQ(Rule(1, 1).currweight, 8);
  EXPECT_EQ(Rule(1, 1).weight, 3);
  // A rule without its arguments keeps its weights.
  MyDisposeHandle(&Rule(1, 1).p_rightarg);
  EXPECT_EQ(ResetRuleWeights(0), 1);
  EXPECT_EQ(Rule(1, 1).currweight, 8);
  // No compiled grammar.
  CompiledGr = 0;
  EXPECT_EQ(ResetRuleWeights(0), 0);
  EXPECT_EQ(Varweight, 0);
}

}  // namespace
