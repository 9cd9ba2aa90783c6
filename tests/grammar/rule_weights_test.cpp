// Rule weights: the four resets, the weights written back into the grammar's text,
// the command that sets them all, and the choice of the last subgrammar.

#include <fstream>
#include <sstream>
#include <string>

#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "grammar/weights_document.h"
#include "platform/files.h"
#include "platform/responder.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

class RuleWeights : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
  }
  void Compile(const std::string& text) {
    TEH[wGrammar]->SetText(MR(text));
    ASSERT_EQ(CompileGrammar(1), OK);
  }
  static RuleRec& Rule(int i, int j) { return (*(*Gram.p_subgram)[i].p_rule)[j]; }
  static plat::Reply Typed(const std::string& text) {
    plat::Reply r;
    r.item = 1;
    r.text = text;
    return r;
  }
};

TEST_F(RuleWeights, TheFourModes) {
  Compile("<3> S <-> A\r<4-1> A <-> a\r");
  const struct {
    int mode;
    int32_t weight, current;          // before
    int32_t weightAfter, currentAfter;
  } cases[] = {
      {0, 3, 9, 3, 3},       // current = written
      {1, 3, 9, 3, 0},       // current = 0, before learning
      {2, 3, 7, 7, 7},       // written = current: keep what was learned
      {3, 3, 5, 8, 5},       // written += current: add what was learned
      // Sums never wrap: a weight stays within 0 .. 2147483647.
      {3, 2147483000, 1000, 2147483647, 1000},
      {3, 2147483647, 2147483647, 2147483647, 2147483647},
  };
  for (const auto& c : cases) {
    Rule(1, 1).weight = c.weight;
    Rule(1, 1).currweight = c.current;
    Varweight = ResetDone = 0;
    EXPECT_EQ(ResetRuleWeights(c.mode), 1) << c.mode;   // rule 2 changes weight at each use
    EXPECT_EQ(Rule(1, 1).weight, c.weightAfter) << c.mode;
    EXPECT_EQ(Rule(1, 1).currweight, c.currentAfter) << c.mode;
    EXPECT_EQ(ResetDone, 1);
  }
  // A rule with an argument missing keeps its weights through every mode.
  MyDisposeHandle(&Rule(1, 1).p_rightarg);
  Rule(1, 1).weight = 3;
  Rule(1, 1).currweight = 5;
  for (int mode : {0, 1, 2, 3}) ResetRuleWeights(mode);
  EXPECT_EQ(Rule(1, 1).weight, 3);
  EXPECT_EQ(Rule(1, 1).currweight, 5);
}

TEST_F(RuleWeights, TheWeightsAreWrittenIntoTheText) {
  Compile("RND\r<3> S <-> A B\r<4-1> A <-> a\rA <-> a a\r<K1=2> B <-> b\r-----\rORD\rB <-> b b\r");
  Rule(1, 1).weight = 5;
  Rule(1, 2).weight = 6;
  Rule(1, 3).weight = 7;
  Rule(1, 4).weight = 99;
  Rule(2, 1).weight = 8;
  // The text as a user keeps it: headers, comments, remarks and sections between the rules.
  TEH[wGrammar]->SetText(MR("-ho.t\r"
                            "// a comment\r"
                            "INIT: Resume\r"
                            "RND\r"
                            "_mm(60.0000) _striated\r"
                            "gram#1[1] <3> S <-> A B\r"
                            "gram#1[2] [why] <4-1> A <-> a\r"
                            "[a remark alone]\r"
                            "gram#1[3] A <-> a a\r"
                            "gram#1[4] <K1=2> B <-> b\r"
                            "-----\r"
                            "ORD\r"
                            "[first] [second] B <-> b b\r"
                            "TEMPLATES:\r"
                            "[1] *1/1 __\r"
                            "------------\r"
                            "COMMENT:\r"
                            "S <-> A\r"));
  EXPECT_EQ(AdjustWeights(), 1);
  EXPECT_EQ(WindowLines(wGrammar),
            "-ho.t\n"
            "// a comment\n"
            "INIT: Resume\n"
            "RND\n"
            "_mm(60.0000) _striated\n"
            "gram#1[1] <5> S <-> A B\n"
            "gram#1[2] [why] <6-1> A <-> a\n"
            "[a remark alone]\n"
            "gram#1[3]  <7> A <-> a a\n"
            "gram#1[4] <K1=2> B <-> b\n"
            "-----\n"
            "ORD\n"
            "[first] [second]  <8> B <-> b b\n"
            "TEMPLATES:\n"
            "[1] *1/1 __\n"
            "------------\n"
            "COMMENT:\n"
            "S <-> A\n");
  EXPECT_EQ(Dirty[wGrammar], 1);
  // Written again, the text stays as it is.
  const std::string once = WindowLines(wGrammar);
  EXPECT_EQ(AdjustWeights(), 1);
  EXPECT_EQ(WindowLines(wGrammar), once);
  // An empty window.
  TEH[wGrammar]->SetText("");
  EXPECT_EQ(AdjustWeights(), 0);
}

TEST_F(RuleWeights, SetWeightsGivesEveryRuleOneWeight) {
  Compile("<3> S <-> A\r<4> A <-> a\r");
  // Cancelled at the first question: nothing changes.
  responder.ExpectQuestion("Save current weights", 3);
  EXPECT_EQ(SetWeights(), 1);
  EXPECT_EQ(Rule(1, 1).weight, 3);
  // A negative weight is refused and asked again; 0 is given to every rule.
  responder.ExpectQuestion("Save current weights", 2);
  responder.Expect(plat::PromptKind::TextEntry, "Set weights to", Typed("-1"));
  responder.ExpectAlert("Weights should not be negative");
  responder.Expect(plat::PromptKind::TextEntry, "Set weights to", Typed("0"));
  Rule(1, 1).currweight = 3;
  EXPECT_EQ(SetWeights(), 1);
  EXPECT_EQ(Rule(1, 1).weight, 0);
  EXPECT_EQ(Rule(1, 2).weight, 0);
  EXPECT_EQ(Rule(1, 1).currweight, 3);   // the next reset copies them
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(60.0000) _striated\ngram#1[1] <0> S <-> A\ngram#1[2] <0> A <-> a\n");
  EXPECT_TRUE(responder.Problems().empty());
  // An empty grammar.
  TEH[wGrammar]->SetText("");
  CompiledGr = 0;
  responder.ExpectAlert("");
  EXPECT_EQ(SetWeights(), 0);
}

TEST_F(RuleWeights, TheLastSubgrammarOfAnEnumeration) {
  Compile("S <-> A\r-----\rA <-> a\r-----\rA <-> b\r");
  EXPECT_EQ(LastGrammarWanted(1), 1);
  // A number out of range is refused and asked again.
  responder.Expect(plat::PromptKind::TextEntry, "Last grammar in which", Typed("5"));
  responder.ExpectAlert("Range should be [1,3]. Try again…");
  responder.Expect(plat::PromptKind::TextEntry, "Last grammar in which", Typed("2"));
  EXPECT_EQ(LastGrammarWanted(3), 2);
  plat::Reply cancel;
  cancel.item = 2;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::TextEntry, "Last grammar in which", cancel);
  EXPECT_EQ(LastGrammarWanted(3), ABORT);
  // A script is not asked.
  ++ScriptExecOn;
  EXPECT_EQ(LastGrammarWanted(3), 3);
  --ScriptExecOn;
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(RuleWeights, TheWeightsDocumentReadsBackWhatWasSaved) {
  Compile("<3> S <-> A\r<4> A <-> a\r-----\r<5> A <-> b\r");
  const std::string path = sandbox + "/-wg.t";
  plat::Reply chosen;
  chosen.path = path;
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", chosen);
  ASSERT_EQ(SaveWeights(), 1);
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  const std::string saved = bytes.str();
  const std::string date = std::to_string(CompileDate);
  ASSERT_NE(saved.find("\r// Weight file saved as '-wg.t'. "), std::string::npos) << saved;
  EXPECT_EQ(saved.substr(saved.find('\r', saved.find('\r') + 1) + 1), date + "\r3\r4\r5\r");
  EXPECT_EQ(std::string(FileName[wRandomSequence]), "-wg.t");

  // Loaded into the same grammar, the weights come back and go into the text.
  Rule(1, 1).weight = Rule(1, 2).weight = Rule(2, 1).weight = 0;
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  EXPECT_EQ(LoadWeights(), 1);
  EXPECT_EQ(Rule(1, 1).weight, 3);
  EXPECT_EQ(Rule(1, 2).weight, 4);
  EXPECT_EQ(Rule(2, 1).weight, 5);
  EXPECT_NE(WindowLines(wGrammar).find("gram#2[1] <5> A <-> b"), std::string::npos) << WindowLines(wGrammar);
  EXPECT_EQ(LoadOn, 0);

  // Another grammar's weights are read only when the user says so.
  std::ofstream(path, std::ios::binary) << "// Quelmor version QM2.9.8\r// Weight file saved as '-wg.t'.\r1\r7\r8\r9\r";
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  responder.ExpectQuestion("Grammar may have changed", 1);
  EXPECT_EQ(LoadWeights(), 0);
  EXPECT_EQ(Rule(1, 1).weight, 3);
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  responder.ExpectQuestion("Grammar may have changed", 2);
  EXPECT_EQ(LoadWeights(), 1);
  EXPECT_EQ(Rule(2, 1).weight, 9);

  // A file cut short, or with a line that is no weight, changes no weight and is told.
  TakeFailures();
  for (const std::string rest : {"\r11\rtwelve\r", "\r11\r12\r", "\r11\r-12\r13\r", "\r11\r12\r2147483648\r", ""}) {
    std::ofstream(path, std::ios::binary) << "// Quelmor version QM2.9.8\r// Weight file saved as '-wg.t'.\r" << date
                                          << rest;
    responder.Expect(plat::PromptKind::OpenFile, "", chosen);
    responder.ExpectAlert("Can't read weight file…");
    EXPECT_EQ(LoadWeights(), 0) << rest;
    EXPECT_EQ(Rule(1, 1).weight, 7) << rest;
    EXPECT_EQ(Rule(1, 2).weight, 8) << rest;
    EXPECT_EQ(Rule(2, 1).weight, 9) << rest;
    EXPECT_EQ(LoadOn, 0);
    EXPECT_TRUE(responder.Problems().empty()) << rest;
    responder.Clear();
  }
  EXPECT_EQ(U8(TakeFailures().back()), "Can't read weight file ‘-wg.t’");
  // A newer version is read only when the user says so.
  std::ofstream(path, std::ios::binary) << "// Quelmor version QM3.0\r// Weight file saved as '-wg.t'.\r" << date
                                        << "\r1\r2\r3\r";
  responder.Expect(plat::PromptKind::OpenFile, "", chosen);
  responder.ExpectQuestion(
      "File ‘-wg.t’ was created with a version of QM2 more recent than QM2.9.8. Try to read it anyway (risky)", 1);
  EXPECT_EQ(LoadWeights(), 0);
  EXPECT_EQ(Rule(1, 1).weight, 7);
  EXPECT_TRUE(responder.Problems().empty());

  // Cancelled; and refused while a task runs.
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "", cancel);
  EXPECT_EQ(LoadWeights(), 0);
  ComputeOn = 1;
  EXPECT_EQ(LoadWeights(), RESUME);
  EXPECT_EQ(SaveWeights(), RESUME);
  ComputeOn = 0;
}

TEST_F(RuleWeights, SavingKeepsTheFormerWeightsDocumentWhenAWriteFails) {
  Compile("<3> S <-> A\r<4> A <-> a\r-----\r<5> A <-> b\r");
  const std::string path = sandbox + "/-wg.t";
  const auto slurp = [&] {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  };
  plat::Reply chosen;
  chosen.path = path;
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", chosen);
  ASSERT_EQ(SaveWeights(), 1);
  const std::string former = slurp();
  Rule(1, 1).weight = 9;
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", chosen);
  responder.ExpectQuestion("“-wg.t” already exists. Do you want to replace it?", 2);
  plat::FailWritesAfter(80);
  responder.ExpectAlert("Error creating ‘-wg.t’");
  EXPECT_EQ(SaveWeights(), 0);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(slurp(), former);
  EXPECT_EQ(SaveOn, 0);
  EXPECT_EQ(TakeFailures().size(), 1u);
}

TEST_F(RuleWeights, LearningRefusesWhileATaskRuns) {
  Compile("S <-> a\r");
  ComputeOn = 1;
  EXPECT_EQ(LearnWeights(), RESUME);
  ComputeOn = 0;
  // Not a true grammar: told why, nothing learned.
  Compile("S --> a\r");
  responder.ExpectAlert("Not a true QM grammar");
  EXPECT_EQ(LearnWeights(), 1);
}

}  // namespace
