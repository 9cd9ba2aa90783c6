// The commands of the Action menu beyond production: compile, determinism, the
// commands whose tasks are still to come, pause, stop and the session clock.

#include <string>
#include <vector>

#include "app/action_commands.h"
#include "app/commands.h"
#include "app/startup.h"
#include "app/task_commands.h"
#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/grammar_compiler.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/qm_test.h"

namespace {

class ActionCommands : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b\r");
  }
  // A new grammar text, as an edit leaves it: not compiled.
  static void SetGrammar(const std::string& utf8) {
    TEH[wGrammar]->SetText(MR(utf8));
    CompiledGr = 0;
  }
  static int Choose(const char* item) { return DoCommand(wData, MenuChoiceOf(MR(item).c_str())); }
  static std::string Message() { return U8(WindowText(wMessage)); }
  static void ClickPause(int item) { plat::ClickDialogItem(ResumeStopPtr, item); }
};

TEST_F(ActionCommands, CompileActivatesTheWindowOrBeeps) {
  SetGrammar("S --> a b\r");
  EXPECT_EQ(Choose("Compile"), OK);
  EXPECT_EQ(Nw, wData);
  EXPECT_EQ(CompiledGr, 1);
  const int beeps = plat::BeepCount();
  SetGrammar("S a\r");
  EXPECT_EQ(Choose("Compile"), OK);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
  EXPECT_EQ(CompiledGr, 0);
}

TEST_F(ActionCommands, CheckDeterminism) {
  responder.ExpectAlert("Grammar is empty");
  EXPECT_EQ(mCheckDeterminism(wData), NO);
  SetGrammar("S --> a b\r-----\rA --> a\rB --> b\r");
  responder.ExpectAlert("All subgrammars in this project are deterministic");
  EXPECT_EQ(mCheckDeterminism(wData), OK);
  SetGrammar("S --> a\rS --> b\r");
  EXPECT_EQ(mCheckDeterminism(wData), 0);
  EXPECT_NE(U8(WindowText(wTrace)).find("The following rules make the grammar non-deterministic:"), std::string::npos)
      << U8(WindowText(wTrace));
  // Not while a task runs, nor under a script.
  ComputeOn = 1;
  EXPECT_EQ(mCheckDeterminism(wData), NO);
  ComputeOn = 0;
  ScriptExecOn = 1;
  EXPECT_EQ(mCheckDeterminism(wData), NO);
  ScriptExecOn = 0;
}

TEST_F(ActionCommands, RefusalsOfThoseCommands) {
  // Capture: only from a text window; declined, nothing happens.
  responder.ExpectQuestion("Capture text selection", 2);   // No
  EXPECT_EQ(mCaptureSelection(wData), OK);
  LastEditWindow = wInteraction;
  responder.ExpectQuestion("Capture text selection", 1);
  responder.ExpectAlert("You must select the item in the Data, Grammar, Alphabet, Script, Trace, Scrap or Glossary window");
  EXPECT_EQ(mCaptureSelection(wInfo), NO);
  // Periods: only in the Data window.
  responder.ExpectAlert("Selection may be spaced only in data window");
  EXPECT_EQ(mShowPeriods(wInteraction), OK);
  // While an item is performed.
  SoundOn = 1;
  EXPECT_EQ(mCaptureSelection(wData), NO);
  EXPECT_EQ(mExpandSelection(wData), NO);
  EXPECT_EQ(mExecuteScript(wData), ABORT);
  EXPECT_EQ(mPlaySelect(wData), NO);
  SoundOn = 0;
  // Transliterating needs a grammar.
  responder.ExpectAlert("Can't transliterate file because grammar is empty");
  EXPECT_EQ(mTransliterateFile(wData), NO);
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(ActionCommands, PlayInThePrototypeEditor) {
  // A prototype with neither MIDI code nor a score: nothing to do. (The editor comes
  // up without its compile check.)
  QMActivateWindow(-6, wPrototypes);
  iProto = 0;
  EXPECT_EQ(mPlaySelectionOrPrototype(wPrototypes), OK);
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(ActionCommands, PauseWhileNothingRunsShowsNothing) {
  EXPECT_EQ(Choose("Pause"), OK);
  EXPECT_FALSE(ResumeStopPtr->visible);
  EXPECT_EQ(PauseOn, 0);
}

TEST_F(ActionCommands, PauseRunsTheEventLoopUntilResumeOrStop) {
  ComputeOn = 1;
  ClickPause(1);   // Resume
  EXPECT_EQ(mPause(wData), OK);
  EXPECT_EQ(EventState, NO);
  EXPECT_EQ(PauseOn, 0);
  EXPECT_FALSE(ResumeStopPtr->visible);
  ClickPause(2);   // Stop
  EXPECT_EQ(mPause(wData), STOP);
  EXPECT_EQ(EventState, ABORT);
  ComputeOn = 0;
}

// With a front end whose user is there (the browser's), the pause waits for the user's
// click, however many turns it takes to come (headless it would end at once).
int turnsBeforeResume = 0;
void ResumeAfterSomeTurns(uint32_t) {
  if (--turnsBeforeResume == 0) plat::ClickDialogItem(ResumeStopPtr, 1);
}

TEST_F(ActionCommands, APauseWaitsForTheUserOfTheFrontEnd) {
  ComputeOn = 1;
  turnsBeforeResume = 5;
  plat::SetInputSource(ResumeAfterSomeTurns);
  EXPECT_EQ(mPause(wData), OK);
  plat::SetInputSource(nullptr);
  EXPECT_LE(turnsBeforeResume, 0);
  EXPECT_EQ(PauseOn, 0);
  EXPECT_FALSE(ResumeStopPtr->visible);
  ComputeOn = 0;
}

TEST_F(ActionCommands, AGrammarRecompiledDuringAPauseAbortsTheTask) {
  // A script runs; during its pause the user produces from the control panel, which
  // recompiles the grammar, then resumes.
  SetGrammar("S --> a b\r");
  ScriptExecOn = 1;
  ShowWindowInFront(wControlPannel);
  plat::ClickDialogItem(gpDialogs[wControlPannel], 1);
  ClickPause(1);
  EXPECT_EQ(mPause(wData), OK);
  EXPECT_EQ(EventState, ABORT);
  EXPECT_EQ(Message(), "Grammar changed or recompiled. Must abort…");
  EXPECT_EQ(U8(WindowText(wData)), "a b\r");
  ScriptExecOn = 0;
}

TEST_F(ActionCommands, StopAsksWhetherAScriptGoesOn) {
  EXPECT_EQ(Choose("Stop"), STOP);
  ScriptExecOn = 2;
  responder.ExpectQuestion("Continue executing script", 1);   // Yes
  EXPECT_EQ(mStop(wData), STOP);
  EXPECT_EQ(ScriptExecOn, 2);
  responder.ExpectQuestion("Continue executing script", 2);   // No
  EXPECT_EQ(mStop(wData), STOP);
  EXPECT_EQ(ScriptExecOn, 0);
  // After a request to abort the script just ends.
  ScriptExecOn = 1;
  EventState = ABORT;
  EXPECT_EQ(mStop(wData), STOP);
  EXPECT_EQ(ScriptExecOn, 0);
  EventState = NO;
}

TEST_F(ActionCommands, SessionTime) {
  plat::WaitMicroseconds(5500000);
  responder.ExpectAlert("Elapsed time in this session: 5 seconds");
  EXPECT_EQ(Choose("Tell session time"), OK);
  EXPECT_EQ(Choose("Reset session time"), OK);
  plat::WaitMicroseconds(2000000);
  // Under a script the time goes behind the output window's selection.
  TEH[wData]->SetText("a b");
  SetSelect(3, 3, TEH[wData]);
  ScriptExecOn = 1;
  EXPECT_EQ(mTellSessionTime(wData), OK);
  ScriptExecOn = 0;
  EXPECT_EQ(U8(WindowText(wData)), "a b\rElapsed time in this session: 2 seconds\r");
}

TEST_F(ActionCommands, CheckScript) {
  responder.ExpectAlert("No script has been loaded");
  EXPECT_EQ(Choose("Script/Check script"), OK);
  EXPECT_EQ(Nw, wScript);
  // Under a script nothing is checked.
  ScriptExecOn = 1;
  EXPECT_EQ(mCheckScript(wData), OK);
  ScriptExecOn = 0;
}

}  // namespace
