// Analysis of the items selected in a text window against the grammar, with and
// without templates, and the weights learned from it.

#include <string>

#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/analysis.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

// Each test compiles a grammar into Gram, selects items in a window, runs AnalyzeSelection or
// LearnWeights, and then compares the marks put into the Data window, the messages in the Trace
// window and sometimes the rule weights. Compile comes first, since it empties the Trace window
// that the later comparisons read whole. The responder has to be given the expected alerts and
// answers before the call that raises them.
class Analysis : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
  }
  void Compile(const std::string& text) {
    TEH[wGrammar]->SetText(MR(text));
    // A failed ASSERT leaves only this helper: the calling test runs on, though it is still
    // reported as failed.
    ASSERT_EQ(CompileGrammar(1), OK);
    TEH[wTrace]->SetText("");
  }
  // The items of the Data window, all selected.
  static void Items(const std::string& text) {
    TEH[wData]->SetText(MR(text));
    TEH[wData]->SetSelection(0, GetTextLength(wData));
    // Analysis takes its items from the window named here; a later test points it at the Trace
    // window instead.
    LastEditWindow = wData;
  }
  // Both indices count from 1. The reference reaches the live record, so a test sees what learning
  // has changed.
  static RuleRec& Rule(int i, int j) { return (*(*Gram.p_subgram)[i].p_rule)[j]; }
};

TEST_F(Analysis, AcceptedAndRejectedItems) {
  // Analysis reads the rules from right to left. "a a b" passes only if "a a" becomes one A: taken
  // singly, the words give A A B, and an A is left beside S.
  Compile("S <-> A B\rA <-> a\rA <-> a a\rB <-> b\r");
  Items("-ho.t\ra b\r[twice] a a b\rb a\r");
  EXPECT_EQ(AnalyzeSelection(0), OK);
  EXPECT_EQ(WindowLines(wTrace),
            "Item accepted by grammar…\n\n"
            "Item [twice] accepted by grammar…\n\n"
            "Item rejected by grammar…\n"
            "Result of failed analysis:\n"
            "B A\n");
  // The header line is no item; each line is marked, the whole range stays selected.
  EXPECT_EQ(WindowLines(wData), "-ho.t\n[PASSED] a b\n[PASSED] [twice] a a b\n[FAILED] b a\n");
  int32_t start = -1, end = -1;
  TextGetSelection(&start, &end, TEH[wData]);
  EXPECT_EQ(start, 0);
  // The length is read after the marks were inserted, so the selection must have grown with them.
  EXPECT_EQ(end, GetTextLength(wData));
  EXPECT_EQ(ComputeOn, 0);
}

// In "a b" the a becomes S, but the b remains, so the item is rejected. The "/2" before the second
// item does not count as such a remainder.
TEST_F(Analysis, WhatIsLeftBesideTheStartSymbolIsNoDerivation) {
  Compile("S <-> a\r");
  Items("a b\r/2 a\r");
  EXPECT_EQ(AnalyzeSelection(0), OK);
  EXPECT_EQ(WindowLines(wTrace),
            "Item rejected by grammar…\n"
            "Result of failed analysis:\n"
            "S b\n"
            "Item accepted by grammar…\n\n");
}

TEST_F(Analysis, ATraceItemIsNotMarked) {
  Compile("S <-> a\r");
  TEH[wTrace]->SetText("a\r");
  TEH[wTrace]->SetSelection(0, 2);
  LastEditWindow = wTrace;
  EXPECT_EQ(AnalyzeSelection(0), OK);
  EXPECT_EQ(WindowLines(wTrace), "a\nItem accepted by grammar…\n\n");
}

TEST_F(Analysis, NothingToAnalyze) {
  Compile("S <-> a\r");
  Items("a\r");
  TEH[wData]->SetSelection(1, 1);
  responder.ExpectAlert("Can't analyze. No item selected…");
  EXPECT_EQ(AnalyzeSelection(0), 0);
  // Under a script the Trace window tells it too.
  responder.ExpectAlert("Can't analyze. No item selected…");
  ++ScriptExecOn;
  EXPECT_EQ(AnalyzeSelection(0), 0);
  --ScriptExecOn;
  EXPECT_EQ(WindowLines(wTrace), "\n§§§ Can't analyze.  No item selected…\n");
  CompiledGr = 0;
  // The selection is still empty here, but without a compiled grammar no alert is queued for the
  // call.
  EXPECT_EQ(AnalyzeSelection(0), 0);
}

TEST_F(Analysis, WeightsLearnedFromTwoItems) {
  Compile("S <-> A A\rA <-> a\rB <-> b\r");
  Items("a a\ra a\r");
  responder.ExpectQuestion("Add infered weights", 1);
  responder.ExpectQuestion("Update grammar window", 1);
  EXPECT_EQ(LearnWeights(), OK);
  // Each item uses S once and A twice: added to the written weights.
  EXPECT_EQ(Rule(1, 1).weight, 129);
  EXPECT_EQ(Rule(1, 2).weight, 131);
  EXPECT_EQ(Rule(1, 3).weight, 127);
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1]  <129> S <-> A A\ngram#1[2]  <131> A <-> a\n"
            "gram#1[3]  <127> B <-> b\n");
  EXPECT_EQ(WindowLines(wData), "[PASSED] a a\n[PASSED] a a\n");
}

TEST_F(Analysis, LearnedWeightsKeptOrDiscarded) {
  // The single item uses rule 2 twice. Refusing to add but agreeing to keep replaces 127 with the
  // bare count 2; refusing both, or cancelling, brings back 127 in both fields.
  const struct {
    int add, keep;       // the answers: 1 Yes, 2 No, 3 Cancel (0 not asked)
    int32_t weight;      // of rule 2 afterwards
    int32_t current;
  } cases[] = {{2, 1, 2, 2}, {2, 2, 127, 127}, {3, 0, 127, 127}};
  for (const auto& c : cases) {
    Compile("S <-> A A\rA <-> a\r");
    Items("a a\r");
    responder.ExpectQuestion("Add infered weights", c.add);
    if (c.keep) responder.ExpectQuestion("Keep infered weights", c.keep);
    // The grammar window question follows only when the weights are kept.
    if (c.keep == 1) responder.ExpectQuestion("Update grammar window", 2);
    EXPECT_EQ(LearnWeights(), OK);
    EXPECT_EQ(Rule(1, 2).weight, c.weight) << c.add << c.keep;
    EXPECT_EQ(Rule(1, 2).currweight, c.current) << c.add << c.keep;
    CompiledGr = 0;
  }
}

TEST_F(Analysis, ARejectedItemEndsTheLearning) {
  Compile("S <-> A B\rA <-> a\rB <-> b\r");
  Items("a b\rb a\ra b\r");
  EXPECT_EQ(LearnWeights(), ABORT);
  // The counts of the items before stay in the current weights; no question is asked.
  EXPECT_EQ(Rule(1, 1).currweight, 1);
  // One use comes from "a b" and one from the rejected "b a", whose a was still reduced to A. The
  // third item, never reached, would have made it 3.
  EXPECT_EQ(Rule(1, 2).currweight, 2);
  EXPECT_EQ(Rule(1, 1).weight, 127);
  // Unlike plain analysis, learning puts no [FAILED] mark on the item that stops it.
  EXPECT_EQ(WindowLines(wData), "[PASSED] a b\nb a\na b\n");
  EXPECT_EQ(ComputeOn, 0);
}

TEST_F(Analysis, ItemsMatchedAgainstTemplates) {
  Compile("S <-> /2 A A\rA <-> a\r------------\rTEMPLATES:\r[1] *1/2 __\r[2] *1/1 __\r------------\r");
  // The first item fits template [1]. The second fits [2], but its "/1" cannot meet the "/2" that
  // S requires. The lone a fits neither, and is marked as failed just like a rejected item.
  Items("[one] /2 a a\ra a\ra\r");
  responder.ExpectQuestion("Use templates", 1);
  responder.ExpectQuestion("Show only first matching template", 1);
  EXPECT_EQ(AnalyzeSelection(0), OK);
  EXPECT_EQ(WindowLines(wTrace),
            "Item [one] matching template [1] accepted by grammar…\n\n"
            "Item matching template [2] rejected by grammar…\n"
            "Result of failed analysis:\n"
            "/1 A A\n"
            "Item matched no template…\n\n");
  EXPECT_EQ(WindowLines(wData), "[PASSED] [one] /2 a a\n[FAILED] a a\n[FAILED] a\n");

  // All matching templates: each is tried and said.
  Items("/2 a a\r");
  TEH[wTrace]->SetText("");
  responder.ExpectQuestion("Use templates", 1);
  responder.ExpectQuestion("Show only first matching template", 2);
  EXPECT_EQ(AnalyzeSelection(0), OK);
  EXPECT_EQ(WindowLines(wTrace),
            ">>> Analyzing item: /2 a a\n"
            "Item matched template [1]\n"
            "Item matching template [1] accepted by grammar…\n\n");
  EXPECT_EQ(WindowLines(wData), "[PASSED] /2 a a\n");

  // Without the templates.
  Items("a a\r");
  TEH[wTrace]->SetText("");
  responder.ExpectQuestion("Use templates", 2);
  EXPECT_EQ(AnalyzeSelection(0), OK);
  // The remainder has no "/1" in front this time, as no template supplied one.
  EXPECT_EQ(WindowLines(wTrace), "Item rejected by grammar…\nResult of failed analysis:\nA A\n");
}

// The grammar alone would derive "a", yet choosing templates when the section is empty fails the
// item, and both questions are still asked.
TEST_F(Analysis, ASectionWithoutTemplates) {
  Compile("S <-> a\r------------\rTEMPLATES:\r------------\r");
  Items("a\r");
  responder.ExpectQuestion("Use templates", 1);
  responder.ExpectQuestion("Show only first matching template", 1);
  EXPECT_EQ(AnalyzeSelection(0), OK);
  EXPECT_EQ(WindowLines(wTrace), "Item matched no template…\n\n");
  EXPECT_EQ(WindowLines(wData), "[FAILED] a\n");
}

}  // namespace
