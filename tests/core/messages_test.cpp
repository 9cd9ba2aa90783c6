/*
 * Checks how the program talks to its user: messages and their history, questions, alerts, error
 * texts, busy cursors, the resume/stop dialogs and the prompts to save changes. Tests set the
 * global state flags directly, queue the expected prompts and replies on the responder, call one
 * routine, then compare its result with the window texts and flags. An expectation has to be
 * queued before the call that raises the prompt. With a script or remote control active, questions
 * are answered without reaching the responder.
 */
#include <sstream>
#include <string>

#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/derivation_display.h"
#include "midi/interaction.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "tests/support/qm_test.h"
#include "timing/item_timing.h"

namespace {

using Messages = QmTest;

// The history is a handle to an array of handles, so two dereferences lead to an entry's handle
// and one more to its text.
std::string History(int i) { return *(*p_MessageMem)[i]; }

// Message n lands in entry n modulo 70, so message 70 is in entry 0 and message 71 replaces the
// first one in entry 1.
TEST_F(Messages, HistoryKeepsTheLastSeventy) {
  for (int n = 1; n <= 71; ++n) ShowMessage(1, wMessage, ("message " + std::to_string(n)).c_str());
  // The first message went into entry 1; the 71st wraps round onto it.
  EXPECT_EQ(Jmessage, 1);
  EXPECT_EQ(History(1), "message 71");
  EXPECT_EQ(History(0), "message 70");
  EXPECT_EQ(History(2), "message 2");
  EXPECT_EQ(WindowText(wMessage), "message 71");   // the window holds only the newest
  // With 0 as first argument the text is only shown: the index stays at 1, so the next stored
  // message takes entry 2.
  ShowMessage(0, wMessage, "not stored");
  EXPECT_EQ(Jmessage, 1);
  const std::string longText(300, 'x');
  ShowMessage(1, wMessage, longText.c_str());     // an entry grows to fit
  EXPECT_EQ(History(2), longText);
  FlashInfo("info");
  // FlashInfo writes to the info window and leaves the history index alone.
  EXPECT_EQ(Jmessage, 2);
  EXPECT_EQ(WindowText(wInfo), "info");
}

TEST_F(Messages, QuestionsTakeTheirDefaultWhenUnattended) {
  ScriptExecOn = 1;
  EXPECT_EQ(Answer("Save settings", 'Y'), YES);
  EXPECT_EQ(Answer("Quit", 'N'), NO);
  // In a script, question and answer are appended to the trace window, one line for each; under
  // remote control they go to the message window instead.
  EXPECT_EQ(WindowText(wTrace), "Save settings ? Y\rQuit ? N\r");
  ScriptExecOn = 0;
  AEventOn = 1;
  OkWait = 0;
  EXPECT_EQ(Answer("Save settings", 'Y'), YES);
  EXPECT_EQ(WindowText(wMessage), "Save settings ? Y\r");
  EXPECT_TRUE(responder.Seen().empty());
}

TEST_F(Messages, AnswerButtonsFollowTheDefault) {
  // Button 1 is the default answer, button 2 the opposite one and button 3 cancels, so the same
  // button means Yes or No depending on the default.
  const struct {
    char d;
    int item;
    int result;
  } cases[] = {{'Y', 1, YES}, {'Y', 2, NO}, {'Y', 3, ABORT}, {'N', 1, NO}, {'N', 2, YES}, {'N', 3, ABORT}};
  for (const auto& c : cases) {
    responder.ExpectQuestion("Continue ?", c.item);
    EXPECT_EQ(Answer("Continue", c.d), c.result) << c.d << c.item;
  }
  ASSERT_EQ(responder.Seen().size(), 6u);
  // Index 3 is the first case with default 'N', where the first button has to read No.
  EXPECT_EQ(responder.Seen()[3].buttons[0], "No");
  EXPECT_EQ(AlertOn, 0);
}

TEST_F(Messages, AlertsAndEntryPrompts) {
  responder.ExpectAlert("Note");
  Interrupted = 0;
  EXPECT_EQ(Alert1("Note"), 1);
  EXPECT_EQ(Interrupted, 1);
  EXPECT_EQ(GotAlert, 1);

  // In a text entry prompt, item 1 accepts and item 2 cancels.
  plat::Reply typed;
  typed.item = 1;
  typed.text = "72";
  responder.Expect(plat::PromptKind::TextEntry, "Key", typed);
  char out[256];
  EXPECT_EQ(AnswerWith("Key", "60", out), OK);
  EXPECT_STREQ(out, "72");
  plat::Reply cancel;
  cancel.item = 2;
  cancel.text = "61";
  responder.Expect(plat::PromptKind::TextEntry, "Key", cancel);
  EXPECT_EQ(AnswerWith("Key", "60", out), ABORT);
  EXPECT_STREQ(out, "61");   // the field's text comes back all the same
  EXPECT_EQ(EnterOn, 0);
}

// The first argument tells the place of the call and the second is the platform's error code. Code
// 0 gives 1 and no text, a known error gives ABORT, and an unknown one is reported but returns 0
// so that work can go on. Memory full also sets EmergencyExit.
TEST_F(Messages, TellErrorTextsAndResults) {
  EXPECT_EQ(TellError(29, 0), 1);
  EXPECT_EQ(WindowText(wMessage), "");
  EXPECT_EQ(TellError(30, -108), ABORT);
  EXPECT_EQ(U8(WindowText(wMessage)), "Unexpected ‘memory full’ error… You should resize ‘QM2’.");
  EXPECT_EQ(EmergencyExit, 1);
  EXPECT_EQ(TellError(5, -1), 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Unknown OS error #-1. Ignored…");
  EXPECT_EQ(TellError(5, -43), ABORT);
  EXPECT_EQ(WindowText(wMessage), "File was not found");
}

TEST_F(Messages, DurationLineDropsPiecesThatDoNotFit) {
  EXPECT_EQ(ShowDuration(1), 1);
  EXPECT_EQ(WindowText(wMessage), "");   // nothing expanded yet
  Pduration = 12;
  Qduration = 5;
  Prod = 10;
  Ratio = 20;
  Maxevent = 7;
  Kpress = 2;
  ShowDuration(1);
  EXPECT_EQ(WindowText(wMessage), "Dur = 12/5 = 2.4 ticks  Ratio = 20  Prod = 10  [7 objects]  Comp = 2");
  // Written out in full, 1e156 has 157 digits, which uses up most of the 199 characters a line may
  // have. Each piece is tried on its own: the object count is left out whole, and the shorter
  // compression note after it still goes in, directly behind Prod.
  Pduration = 1e156;   // a long first piece: the object count no longer fits, the last piece does
  Qduration = 1;
  Maxevent = 1234567890;
  Ratio = Prod;
  Kpress = 1;
  ShowDuration(0);
  const std::string line = WindowText(wMessage);
  EXPECT_LE(line.size(), 199u);
  EXPECT_EQ(line.find("objects"), std::string::npos);
  EXPECT_NE(line.find("  Prod = 10  (no compression)"), std::string::npos);
}

TEST_F(Messages, LengthAndFormat) {
  Print(wGrammar, "S --> a");
  IsHTML[wGrammar] = 1;
  ShowLengthType(wGrammar);
  EXPECT_EQ(WindowText(wMessage), "7 chars.  File format: HTML (QM2)");
  IsHTML[wGrammar] = 0;
  IsText[wGrammar] = 1;
  ShowLengthType(wGrammar);
  EXPECT_EQ(WindowText(wMessage), "7 chars.  File format: plain text");
}

// Each kind of cursor counts its own frames downwards, and LoadOn makes PleaseWait show the disk.
TEST_F(Messages, BusyCursorsStepBackwards) {
  MoveFeet();
  EXPECT_EQ(plat::CursorName(), "feet 7");
  MoveFeet();
  EXPECT_EQ(plat::CursorName(), "feet 6");
  LoadOn = 1;
  PleaseWait();
  EXPECT_EQ(plat::CursorName(), "disk 1");
  PleaseWait();
  EXPECT_EQ(plat::CursorName(), "disk 0");
  LoadOn = 0;
  TurnWheel();   // no script: the wheel is not shown
  EXPECT_EQ(plat::CursorName(), "disk 0");
  StopWait();
  EXPECT_EQ(plat::CursorName(), "arrow");
}

// Without force, SetResumeStop acts only when the dialog has to appear or disappear. A change of
// UndoFlag while it is shown needs force to swap one dialog for the other, but the end of the task
// hides it without force.
TEST_F(Messages, ResumeStopFollowsTheRunningTask) {
  SetResumeStop(0);
  EXPECT_EQ(ResumeStopOn, 0);
  ComputeOn = 1;
  SetResumeStop(0);
  EXPECT_EQ(ResumeStopOn, 1);
  EXPECT_TRUE(FloatingDialogShown(FloatingDialog::ResumeStop));
  UndoFlag = 1;
  SetResumeStop(0);   // already shown: nothing without force
  EXPECT_TRUE(FloatingDialogShown(FloatingDialog::ResumeStop));
  SetResumeStop(1);
  EXPECT_TRUE(FloatingDialogShown(FloatingDialog::ResumeUndoStop));
  EXPECT_FALSE(FloatingDialogShown(FloatingDialog::ResumeStop));
  ComputeOn = 0;
  SetResumeStop(0);
  EXPECT_EQ(ResumeStopOn, 0);
  EXPECT_FALSE(FloatingDialogShown(FloatingDialog::ResumeUndoStop));
}

}  // namespace

namespace {

std::string ReadWhole(int16_t refnum) {
  int32_t length = 0;
  plat::GetEOF(refnum, &length);
  // Writing leaves the file mark at the end, so it has to go back to the start before reading.
  plat::SetFPos(refnum, plat::fsFromStart, 0);
  std::string s(static_cast<std::size_t>(length), '\0');
  plat::FSRead(refnum, &length, s.data());
  return s;
}

TEST_F(Messages, PlatformErrorsAreKeptInTheTraceFile) {
  // The trace file has to be open before the error occurs. The general text with code and case is
  // followed directly by the text for -39, with no separator.
  ASSERT_EQ(OpenTrace(), 1);
  TellError(28, -39);
  EXPECT_EQ(ReadWhole(TraceRefnum), "\nMemory error -39 (case 28)End of file error");
}

}  // namespace

namespace {

TEST_F(Messages, SaveCheckAsksOnlyForChangedDocumentsThatHoldSomething) {
  ClearWindow(1, wGrammar);   // the default grammar: only header lines and remarks
  Dirty[wGrammar] = 1;
  EXPECT_EQ(SaveCheck(wGrammar), 1);   // empty: never asked
  Dirty[wMessage] = 1;
  EXPECT_EQ(SaveCheck(wMessage), 1);   // not a document
  EXPECT_EQ(SaveCheck(wMetronom), 1);

  Print(wData, "a b c");
  Dirty[wData] = 1;
  // Button 3 cancels and keeps the change flag; button 2 declines, lets the caller go on with 1
  // and clears the flag, so the same change is not asked about again.
  responder.ExpectQuestion("Save changes for “New Data” ?", 3);
  EXPECT_EQ(SaveCheck(wData), ABORT);
  EXPECT_EQ(Dirty[wData], 1);   // cancelled: still changed
  responder.ExpectQuestion("Save changes for “New Data” ?", 2);
  EXPECT_EQ(SaveCheck(wData), 1);
  EXPECT_EQ(Dirty[wData], 0);

  Dirty[wData] = 1;
  ScriptExecOn = 1;
  EXPECT_EQ(SaveCheck(wData), 1);   // a script never asks
  EXPECT_EQ(CheckSettings(), 1);
}

TEST_F(Messages, SaveCheckOfPrototypePagesNeedsAPrototype) {
  Dirty[wPrototypes3] = 1;
  EXPECT_EQ(SaveCheck(wPrototypes3), 1);   // no prototype shown: nothing to save
  EXPECT_EQ(Dirty[wPrototypes3], 0);
  EXPECT_EQ(Dirty[wPrototypes], 0);
}

TEST_F(Messages, ABatchRunThatNobodyAnswersSavesNothing) {
  std::ostringstream log;
  plat::BatchResponder batch(&log);
  plat::SetResponder(&batch);
  Print(wData, "a b c");
  Dirty[wData] = 1;
  EXPECT_EQ(SaveCheck(wData), 1);   // No: nothing saved, the change given up
  EXPECT_EQ(Dirty[wData], 0);
  Dirty[wSettings] = 1;
  EXPECT_EQ(CheckSettings(), 0);
  EXPECT_EQ(Answer("Proceed", 'Y'), YES);   // a question that writes nothing keeps its default
  // The batch responder and its log are locals of this test, so the fixture's responder must be
  // back in place before they go out of scope. Only EXPECT checks come before this line, so a
  // failed one can't skip it.
  plat::SetResponder(&responder);
  EXPECT_EQ(log.str(),
            "quelmor: question \"Save changes for “New Data” ?\" -> No (a batch run writes nothing unasked)\n"
            "quelmor: question \"Save settings ?\" -> No (a batch run writes nothing unasked)\n"
            "quelmor: question \"Proceed ?\" -> Yes (default)\n");
}

// The result is 1 when nothing has changed, 0 for No and ABORT for a cancel. Unlike SaveCheck, a
// No leaves the settings marked as changed, which is why the second call asks again without the
// flag being set anew.
TEST_F(Messages, CheckSettingsOffersToSaveChangedSettings) {
  EXPECT_EQ(CheckSettings(), 1);
  Dirty[wSettings] = 1;
  responder.ExpectQuestion("Save settings ?", 2);
  EXPECT_EQ(CheckSettings(), 0);
  responder.ExpectQuestion("Save settings ?", 3);
  EXPECT_EQ(CheckSettings(), ABORT);
}

}  // namespace
