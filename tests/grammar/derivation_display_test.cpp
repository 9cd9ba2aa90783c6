#include <string>

#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_matching.h"
#include "grammar/time_patterns.h"
#include "platform/dialogs.h"
#include "tests/grammar/grammar_fixture.h"

namespace {

class DerivationDisplay : public GrammarTest {
 protected:
  void SetUp() override {
    GrammarTest::SetUp();
    MakeGrammar({RNDtype, RNDtype, RNDtype});
    CompiledGr = CompiledAl = CompiledPt = 1;
    ComputeOn = 1;
  }
  void TearDown() override {
    ComputeOn = 0;
    ReleaseProduceStackSpace();
    GrammarTest::TearDown();
  }
  // The user's click in the floating dialog of the pause (with nothing queued the
  // pause resumes).
  static void ClickPause(int button) { plat::ClickDialogItem(ResumeStopPtr, button); }
  static void ClickStepPause(int button) { plat::ClickDialogItem(ResumeUndoStopPtr, button); }
};

constexpr int kResume = 1, kStop = 2, kUndo = 3;

TEST_F(DerivationDisplay, StopJumpsToTheNextSubgrammar) {
  ClickPause(kStop);
  responder.ExpectQuestion("Jump to subgrammar #2\rand terminate computation", 1);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), FINISH);
  EXPECT_EQ(Interrupted, 1);
  EXPECT_FALSE(FloatingDialogShown(FloatingDialog::ResumeStop));

  // No aborts, Cancel searches again.
  ClickPause(kStop);
  responder.ExpectQuestion("Jump to subgrammar #2\rand terminate computation", 2);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), ABORT);
  ClickPause(kStop);
  responder.ExpectQuestion("Jump to subgrammar #2\rand terminate computation", 3);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), AGAIN);

  // Step by step and displaying, the two questions that follow: No switches the
  // step modes off, then the display.
  StepProduce = TraceProduce = PlanProduce = DisplayProduce = 1;
  ClickPause(kStop);
  responder.ExpectQuestion("Jump to subgrammar #3\rand terminate computation", 1);
  responder.ExpectQuestion("Terminate step by step", 1);
  responder.ExpectQuestion("Show computation", 1);
  EXPECT_EQ(InterruptCompute(2, &Gram, 0, RNDtype, kProduction), FINISH);
  EXPECT_EQ(StepProduce + TraceProduce + PlanProduce + DisplayProduce, 0);
}

TEST_F(DerivationDisplay, StopEndsTheDerivationWhereNoJumpIsPossible) {
  // The last subgrammar, an improvisation, all items: the stop aborts.
  ClickPause(kStop);
  EXPECT_EQ(InterruptCompute(3, &Gram, 0, RNDtype, kProduction), ABORT);
  Improvize = 1;
  ClickPause(kStop);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), ABORT);
  Improvize = 0;
  AllItems = 1;
  ClickPause(kStop);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), ABORT);
  AllItems = 0;
  // A replay goes on silently with the computation modes off.
  DisplayProduce = TraceProduce = 1;
  ClickPause(kStop);
  EXPECT_EQ(InterruptCompute(1, &Gram, 1, RNDtype, kProduction), OK);
  EXPECT_EQ(DisplayProduce + TraceProduce, 0);
}

TEST_F(DerivationDisplay, ResumeByAClickOnTheDialog) {
  EventState = AGAIN;
  ASSERT_EQ(SetResumeStop(1), 1);
  plat::ClickDialogItem(ResumeStopPtr, kResume);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), OK);
  EXPECT_EQ(EventState, NO);
  // Without a running derivation the pause can only abort.
  ComputeOn = 0;
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), ABORT);
}

TEST_F(DerivationDisplay, StepByStepOffersUndo) {
  StepProduce = 1;
  UndoFlag = 1;
  ClickStepPause(kUndo);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), UNDO);
  EXPECT_EQ(UndoFlag, 0);
  // Without an undo the Resume/Stop dialog is shown.
  ClickPause(kResume);
  EXPECT_EQ(InterruptCompute(1, &Gram, 0, RNDtype, kProduction), OK);
}

TEST_F(DerivationDisplay, ShowItemKeepsEachWorkStringShown) {
  ASSERT_EQ(MakeComputeSpace(200), OK);
  DisplayProduce = PlanProduce = 1;
  TokenArray* s = Work("a b");
  EXPECT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  EXPECT_EQ(DisplayStackIndex, 1);
  EXPECT_EQ(UndoFlag, 0);
  EXPECT_EQ(Dirty[wTrace], 1);
  ProduceStackIndex = 1;
  EXPECT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  EXPECT_EQ(DisplayStackIndex, 2);
  EXPECT_EQ((*p_LastStackIndex)[1], 1);
  EXPECT_EQ(UndoFlag, 1);
  EXPECT_EQ(Text((*p_ItemCopy)[1]), "a b");
  // A pending stop request is returned; a step pauses.
  EventState = ABORT;
  EXPECT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), ABORT);
  EventState = NO;
  StepProduce = 1;
  ClickStepPause(kResume);
  EXPECT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  // The stacks grow with the displays.
  StepProduce = 0;
  while (DisplayStackIndex < 200) ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  EXPECT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  EXPECT_EQ(MaxDeriv, 300);
  EXPECT_EQ(DisplayStackIndex, 201);
}

// Stacks kept from a smaller start are grown when the space is made again, so that
// every display up to the new bound is kept.
TEST_F(DerivationDisplay, StacksMadeAgainHoldTheirNewSize) {
  ASSERT_EQ(MakeComputeSpace(10), OK);
  ASSERT_EQ(MakeComputeSpace(50), OK);
  EXPECT_EQ(MaxDeriv, 50);
  DisplayProduce = 1;
  TokenArray* s = Work("a");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK) << i;
  EXPECT_EQ(DisplayStackIndex, 50);
  EXPECT_EQ(MaxDeriv, 50);
}

TEST_F(DerivationDisplay, UndoRestoresTheExactPreviousWorkString) {
  ASSERT_EQ(MakeComputeSpace(200), OK);
  DisplayProduce = PlanProduce = 1;
  TokenArray* s = Work("a (= b c) (: b c) d");
  const std::string before = Text(*s);
  ProduceStackDepth = ProduceStackIndex = 0;
  ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  const int32_t firstEnd = GetTextLength(wTrace);
  // One step: the work string changes and is shown.
  TokenArray next = Item("x y");
  ASSERT_GE(CopyBuf(&next, s), 0);
  ProduceStackDepth = ProduceStackIndex = 1;
  ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  EXPECT_EQ(Trace(), "a(= b c)(: b c) d\rx y\r");
  // The user edits the Trace window meanwhile: the text no longer reads back as
  // the work string it showed.
  TEH[wTrace]->SetText(MR("a(= b x)(: b c) d\rx y\rsome more\r"));
  EXPECT_EQ(Undo(s, nullptr), OK);
  EXPECT_EQ(Text(*s), before);
  EXPECT_EQ(DisplayStackIndex, 1);
  EXPECT_EQ(ProduceStackIndex, 0);
  EXPECT_EQ(ProduceStackDepth, 0);
  // The Trace text after the previous work string is gone.
  EXPECT_EQ(GetTextLength(wTrace), firstEnd);
  EXPECT_EQ(Trace(), "a(= b x)(: b c) d\r");
  // Nothing more to undo.
  responder.ExpectAlert("Can't undo");
  EXPECT_EQ(Undo(s, nullptr), 0);
}

TEST_F(DerivationDisplay, UndoOnceMoreFromTheDialog) {
  ASSERT_EQ(MakeComputeSpace(200), OK);
  DisplayProduce = 1;
  TokenArray* s = Work("a");
  auto step = [&](const char* text) {
    TokenArray next = Item(text);
    ASSERT_GE(CopyBuf(&next, s), 0);
    ++ProduceStackIndex;
    ++ProduceStackDepth;
    ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  };
  ProduceStackDepth = ProduceStackIndex = 0;
  ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  step("b");
  step("c");
  // After the first undo two displays remain: the user undoes once more.
  ClickStepPause(kUndo);
  int replay = 0;
  EXPECT_EQ(Undo(s, &replay), OK);
  EXPECT_EQ(Text(*s), "a");
  EXPECT_EQ(DisplayStackIndex, 1);
  EXPECT_EQ(UndoFlag, 0);

  // While replaying, undoing again asks whether to forget the further choices.
  step("b");
  step("c");
  replay = 1;
  ClickStepPause(kUndo);
  responder.ExpectQuestion("Forget further choices", 2);
  responder.ExpectQuestion("Choose computations", 1);
  EXPECT_EQ(Undo(s, &replay), OK);
  EXPECT_EQ(replay, 0);
  EXPECT_EQ(TraceProduce + PlanProduce, 2);
  EXPECT_EQ(Text(*s), "a");

  // Stop in that dialog ends the derivation.
  step("b");
  step("c");
  ClickStepPause(kStop);
  EXPECT_EQ(Undo(s, &replay), ABORT);
  EXPECT_EQ(Text(*s), "b");
}

TEST_F(DerivationDisplay, NothingToUndo) {
  TokenArray none = nullptr;
  responder.ExpectAlert("No item has been produced…");
  EXPECT_EQ(Undo(&none, nullptr), 0);
  TokenArray* s = Work("a");
  responder.ExpectAlert("Can't undo. Decisions not available");
  EXPECT_EQ(Undo(s, nullptr), 0);
  // Right after the first displayed step.
  ASSERT_EQ(MakeComputeSpace(200), OK);
  DisplayProduce = 1;
  ASSERT_EQ(ShowItem(1, &Gram, 0, s, 0, kProduction, 0), OK);
  responder.ExpectAlert("Can't undo");
  EXPECT_EQ(Undo(s, nullptr), 0);
}

}  // namespace
