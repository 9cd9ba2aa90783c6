// The production task: where the item comes from, where it goes, and its questions.

#include <string>

#include "core/memory.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/encoder.h"
#include "grammar/grammar_compiler.h"
#include "grammar/production.h"
#include "grammar/rule_weights.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "platform/events.h"
#include "tests/support/qm_test.h"
#include "timing/item_reader.h"
#include "timing/play_commands.h"
#include "timing/play_road.h"

namespace {

class Production : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
  }
  void Grammar(const std::string& text) { TEH[wGrammar]->SetText(MR(text)); }
  // An item encoded from text, as a play command would hand it over.
  static TokenArray Encoded(const std::string& text) {
    const std::string mr = MR(text);
    const char* start = mr.c_str();
    const char* end = start + mr.size() - 1;
    int status = 0;
    return Encode(1, 0, 0, &start, &end, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
  }
};

TEST_F(Production, FromTheStartStringIntoTheDataWindow) {
  Grammar("S --> A B\rA --> a\rB --> b b\r");
  // An empty Start string window becomes the start symbol, clean.
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wStartString), "S\n");
  EXPECT_EQ(Dirty[wStartString], 0);
  EXPECT_EQ(WindowLines(wData), "a b b\n");
  int32_t start = -1, end = -1;
  TextGetSelection(&start, &end, TEH[wData]);
  EXPECT_EQ(start, 0);   // the item is selected
  EXPECT_EQ(end, GetTextLength(wData));
  EXPECT_EQ(DataOrigin, 0);
  EXPECT_EQ(DataEnd, end);
  EXPECT_EQ(ComputeOn, 0);
  EXPECT_EQ(LastComputeWindow, wStartString);

  // The current line of the start string, after a remark, and the next item after the first.
  TEH[wStartString]->SetText("S\r[then] A A\r");
  TEH[wStartString]->SetSelection(4, 4);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a b b\na a\n");
  EXPECT_EQ(DataOrigin, 6);
}

TEST_F(Production, TheInitLineRunsBeforeProducing) {
  // A menu command, with or without a handler in this version, then the item.
  for (const char* init : {"INIT: Resume\r", "INIT: New project\r"}) {
    TEH[wData]->SetText("");
    CompiledGr = 0;
    PauseOn = 1;
    Grammar(std::string(init) + "S --> a b\r");
    EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK) << init;
    EXPECT_EQ(WindowLines(wData), "a b\n") << init;
    EXPECT_EQ(InitThere, 2);
    EXPECT_EQ(PauseOn, init[6] == 'R' ? 0 : 1) << init;   // Resume ran
  }
}

TEST_F(Production, NestedMastersAndSlavesReadBack) {
  // The item printed, written as a rule, produces the same item.
  struct Case {
    const char* grammar;
    const char* item;
  } cases[] = {
      {"S --> (= X) (: X)\rX --> a (= b) (: b)\r", "(= a(= b)(: b))(: a(= b)(: b))"},
      {"S --> (= X) (: X) (: X)\rX --> a (= Y) (: Y)\rY --> b (= c) (: c)\r",
       "(= a(= b(= c)(: c))(: b(= c)(: c)))(: a(= b(= c)(: c))(: b(= c)(: c)))(: a(= b(= c)(: c))(: b(= c)(: c)))"},
  };
  for (const Case& c : cases) {
    for (const std::string& grammar : {std::string(c.grammar), "S --> " + std::string(c.item) + "\r"}) {
      TEH[wData]->SetText("");
      CompiledGr = 0;
      Grammar(grammar);
      EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK) << grammar << WindowLines(wTrace);
      EXPECT_EQ(WindowLines(wData), std::string(c.item) + "\n") << grammar;
    }
  }
}

TEST_F(Production, NothingToProduce) {
  Grammar("S --> a\r");
  // Another empty window produces nothing.
  EXPECT_EQ(ProduceItems(wScrap, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "");
  // A start string that holds nothing but a remark.
  TEH[wStartString]->SetText("[nothing yet]\r");
  responder.ExpectAlert("Empty start string. Can't produce anything");
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), 0);
  EXPECT_EQ(WindowLines(wData), "");
  EXPECT_EQ(ComputeOn, 0);
}

TEST_F(Production, AStopWhileTheStartItemIsReadEndsTheProduction) {
  Grammar("S --> a\r");
  ASSERT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  TEH[wData]->SetText("");
  // The stop reaches the encoding of the start string: it is passed up, not told as
  // an empty start string.
  TEH[wStartString]->SetText("S\r");
  TEH[wStartString]->SetSelection(0, 1);
  plat::PostInterrupt();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), STOP);
  EXPECT_FALSE(plat::TakeInterrupt());
  EXPECT_EQ(WindowLines(wData), "");
  EXPECT_EQ(ComputeOn, 0);
}

TEST_F(Production, RefusedWhileAnotherTaskRuns) {
  Grammar("S --> a\r");
  for (int* flag : {&CompileOn, &SoundOn, &SetTimeOn}) {
    *flag = 1;
    EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), RESUME);
    *flag = 0;
  }
  // Replaying recorded decisions may go on while an item is performed, never while compiling.
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  SoundOn = 1;
  EXPECT_EQ(ProduceItems(wStartString, 1, 0, nullptr), OK);
  SoundOn = 0;
  CompileOn = 1;
  EXPECT_EQ(ProduceItems(wStartString, 1, 0, nullptr), RESUME);
  CompileOn = 0;
  EXPECT_EQ(WindowLines(wData), "a\na\n");
}

TEST_F(Production, WithoutDisplayTheItemIsPerformed) {
  Grammar("S --> a\r");
  DisplayItems = 0;
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "");
  // Produce-all takes over from the loop: its questions, then every item once.
  DisplayItems = 1;
  AllItems = 1;
  responder.ExpectQuestion("Try all rules", 1);
  responder.ExpectQuestion("Discard repeated items", 1);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a\n");
}

TEST_F(Production, AGivenBufferIsDerivedAndReleased) {
  Grammar("A --> b\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  TokenArray item = Encoded("a A");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, &item), OK);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(WindowLines(wData), "a b\n");
  EXPECT_EQ(WindowLines(wStartString), "");   // not read
}

TEST_F(Production, UndefinedVariables) {
  Grammar("S --> A X\rA --> a\r");
  responder.ExpectQuestion("Found undefined variable(s). Proceed", 2);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), 0);
  EXPECT_NE(WindowLines(wTrace).find("\nUndefined variables:\nX "), std::string::npos) << WindowLines(wTrace);
  EXPECT_EQ(WindowLines(wData), "");

  responder.ExpectQuestion("Found undefined variable(s). Proceed", 1);
  responder.ExpectQuestion("Ignore undefined variables in the future", 1);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(IgnoreUndefinedVariables, 1);
  EXPECT_EQ(WindowLines(wData), "a X\n");
  // Not asked again.
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a X\na X\n");
}

TEST_F(Production, TheWeightResetQuestion) {
  Grammar("S --> A A A A\r<2-1> LEFT A --> a\r-----\rA --> b\r");
  ResetWeights = 0;
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);   // just compiled: not asked
  EXPECT_EQ(WindowLines(wData), "a a b b\n");
  // The weights went down to 0: kept, the rule gives no more a.
  responder.ExpectQuestion("Reset rule weights to initial values", 1);   // No, its default
  responder.ExpectQuestion("OK to never reset rule weights", 1);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(NeverResetWeights, 1);
  EXPECT_EQ(WindowLines(wData), "a a b b\nb b b b\n");
  // Reset on request.
  NeverResetWeights = 0;
  responder.ExpectQuestion("Reset rule weights to initial values", 2);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a a b b\nb b b b\na a b b\n");
  // Cancel.
  responder.ExpectQuestion("Reset rule weights to initial values", 3);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), ABORT);
  EXPECT_EQ(ComputeOn, 0);
}

TEST_F(Production, NoVariable) {
  Grammar("S --> A\rA --> a\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  const struct {
    const char* item;
    int final;
    int glossary;
  } cases[] = {{"a b", 1, 0}, {"a A", 0, 0}, {"a A", 0, 1}, {"S", 0, 1}, {"a Z", 0, 0}, {"a Z", 1, 1}};
  for (const auto& c : cases) {
    // A variable that nothing rewrites is ignored once grammar and glossary are both compiled.
    CompiledGl = c.glossary;
    TokenArray item = Encoded(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(NoVariable(&item), c.final) << c.item << " " << c.glossary;
    MyDisposeHandle(&item);
  }
}

}  // namespace
