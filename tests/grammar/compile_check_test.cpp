#include <string>

#include "core/dialog_items.h"
#include "core/metronome_settings.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "grammar/time_patterns.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_engine.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

using CompileCheckTest = QmTest;

bool PanelButtonActive(int item) {
  plat::ControlHandle control = nullptr;
  if (!plat::GetDialogItem(gpDialogs[wControlPannel], item, nullptr, &control, nullptr) || control == nullptr)
    return false;
  return plat::IsControlActive(control);
}

TEST_F(CompileCheckTest, CompilesWhatIsOutOfDateOnly) {
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText(MR("S --> A\r<10+1> A --> a\rTIMEPATTERNS:\rt1 = 1/2\r--\r"));
  Nature_of_time = 0;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompiledAl, 1);
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(CompiledPt, 1);
  EXPECT_EQ(Jpatt, 1);
  EXPECT_EQ(Varweight, 1);   // ResetWeights is on
  EXPECT_EQ((*(*Gram.p_subgram)[1].p_rule)[2].currweight, 10);

  // Everything compiled: nothing is compiled again.
  const long date = CompileDate;
  (*(*Gram.p_subgram)[1].p_rule)[2].currweight = 3;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompileDate, date);
  EXPECT_EQ((*(*Gram.p_subgram)[1].p_rule)[2].currweight, 3);

  // A grammar made out of date is compiled again, its weights reset.
  CompiledGr = 0;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_GT(CompileDate, date);
  EXPECT_EQ((*(*Gram.p_subgram)[1].p_rule)[2].currweight, 10);
}

TEST_F(CompileCheckTest, GrammarWithErrorsOrWithoutRules) {
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText("S --> A\rA a\r");
  CompiledGl = 1;
  EXPECT_EQ(CompileCheck(), 0);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompiledGl, 1);   // as it was before the call

  // No rule is no compiled grammar: the task that asked does not run.
  TEH[wGrammar]->SetText("-ho.alphabet\r// to be written\r");
  responder.ExpectAlert("Grammar is empty!");
  EXPECT_EQ(CompileCheck(), 0);
  EXPECT_EQ(CompiledGr, 0);
}

TEST_F(CompileCheckTest, ControlPanelFollowsTheCompilation) {
  ASSERT_EQ(ResetPannel(), OK);
  for (int item : {2, 4, 6, 11}) EXPECT_FALSE(PanelButtonActive(item)) << item;
  EXPECT_TRUE(PanelButtonActive(10));
  TEH[wGrammar]->SetText("S --> A\r");
  ASSERT_EQ(CompileCheck(), OK);
  for (int item : {4, 6, 11}) EXPECT_TRUE(PanelButtonActive(item)) << item;
  EXPECT_FALSE(PanelButtonActive(2));
}

TEST_F(CompileCheckTest, EndScriptLeavesOneLevel) {
  ScriptExecOn = 2;
  EXPECT_EQ(EndScript(), OK);
  EXPECT_EQ(ScriptExecOn, 1);
  EXPECT_EQ(EndScript(), OK);
  EXPECT_EQ(EndScript(), OK);
  EXPECT_EQ(ScriptExecOn, 0);
}

}  // namespace
