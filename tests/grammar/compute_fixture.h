#pragma once
// Grammars compiled from their text in the Grammar window and derived with Compute,
// the run flag held as the produce command holds it; the derivation's stacks are
// freed after each test.

#include <string>

#include "core/run_state.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "tests/grammar/grammar_fixture.h"

class ComputeTest : public GrammarTest {
 protected:
  void SetUp() override {
    GrammarTest::SetUp();
    ComputeOn = 1;   // as the produce command holds it
  }
  void TearDown() override {
    ComputeOn = 0;
    ReleaseProduceStackSpace();
    GrammarTest::TearDown();
  }

  // The grammar (UTF-8 text) compiled, its rules at their first weights.
  void Grammar(const std::string& text) {
    TEH[wGrammar]->SetText(MR(text));
    ASSERT_EQ(CompileGrammar(1), OK) << Trace();
    ResetRuleWeights(0);
  }
};
