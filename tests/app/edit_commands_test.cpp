// The Edit menu: undo by the last action, the clipboard in texts and dialog fields,
// token typing and the pick commands.

#include <functional>
#include <sstream>
#include <string>

#include "app/action_commands.h"
#include "app/commands.h"
#include "app/edit_commands.h"
#include "app/event_loop.h"
#include "app/window_activation.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/find_replace.h"
#include "core/keyboard_tokens.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "midi/midi_filters.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/responder.h"
#include "platform/windows.h"
#include "timing/selection_expansion.h"
#include "tests/support/qm_test.h"

namespace {

class EditCommands : public QmTest {
 protected:
  static std::string Data() { return U8(WindowText(wData)); }
  static void Text(int w, const std::string& utf8, int32_t start, int32_t end) {
    TEH[w]->SetText(MR(utf8));
    SetSelect(start, end, TEH[w]);
    QMActivateWindow(-10, w);
  }
  static std::string Clipboard() {
    std::string text;
    return plat::GetClipboard(plat::kTextFlavor, &text) ? U8(text) : "(none)";
  }
  // A key typed in the front window, as the event loop hands it on.
  static void Key(char c) {
    plat::PostKey(c);
    app::MainEvent();
  }
  // Answers the next prompts by button title, as a batch run does.
  struct Answers {
    explicit Answers(std::initializer_list<const char*> answers) : batch(&log) {
      for (const char* a : answers) batch.QueueAnswer(a);
      plat::SetResponder(&batch);
    }
    ~Answers() { plat::SetResponder(previous); }
    std::ostringstream log;
    plat::BatchResponder batch;
    plat::Responder* previous = plat::CurrentResponder();
  };
};

// Each kind of action, then Undo: what the text holds, and what the undo state is left.
TEST_F(EditCommands, UndoTakesBackTheLastAction) {
  const struct {
    const char* what;
    int32_t start, end;     // the selection in "a b c" before the action
    std::function<void()> act;
    const char* after;      // the Data text after the action
    const char* undone;     // and after Undo
    int lastAction;         // LastAction after Undo
  } cases[] = {
      {"typing", 4, 4, [] { Key('x'); Key('y'); }, "a b xyc", "a b c", 1},
      {"a cut", 2, 3, [] { mCut(wData); }, "a  c", "a b c", 3},
      {"a paste", 2, 3, [] { plat::PutClipboard(plat::kTextFlavor, "Z"); mPaste(wData); }, "a Z c", "a b c", 5},
      {"the delete key", 2, 3, [] { Key(8); }, "a  c", "a b c", 8},
      {"a clear, which leaves nothing to undo", 2, 3, [] { mClear(wData); }, "a  c", "a  c", 0},
  };
  for (const auto& c : cases) {
    Text(wData, "a b c", c.start, c.end);
    LastAction = 0;
    c.act();
    EXPECT_EQ(Data(), c.after) << c.what;
    EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Undo")), OK) << c.what;
    EXPECT_EQ(Data(), c.undone) << c.what;
    EXPECT_EQ(LastAction, c.lastAction) << c.what;
  }
  // After a copy, the undo is the text's own: the edit before the copy.
  Text(wData, "a b c", 2, 3);
  LastAction = 0;
  mCut(wData);
  SetSelect(0, 1, TEH[wData]);
  mCopy(wData);
  EXPECT_EQ(LastAction, 3);   // a copy leaves a cut to undo as it is
  LastAction = 0;
  mCopy(wData);
  EXPECT_EQ(LastAction, 7);
  EXPECT_EQ(LastComputeWindow, wData);
  mUndo(wData);
  EXPECT_EQ(Data(), "a b c");
  // Nothing to undo is only forgotten.
  LastAction = 2;
  mUndo(wData);
  EXPECT_EQ(LastAction, 0);
  EXPECT_EQ(Data(), "a b c");
  // A cut in a dialog's field is not undone.
  QMActivateWindow(-10, wFindReplace);
  plat::SetDialogItemText(gpDialogs[wFindReplace], 2, "find me");
  plat::SelectDialogItemText(gpDialogs[wFindReplace], 2, 0, 5);
  mCut(wFindReplace);
  EXPECT_EQ(LastAction, 4);
  mUndo(wFindReplace);
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wFindReplace], 2), "me");
  // While a derivation step can be undone, Undo takes the step back instead.
  UndoFlag = 1;
  ResumeStopOn = 1;
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Undo")), UNDO);
  EXPECT_EQ(ResumeStopOn, 0);
  UndoFlag = 0;
}

TEST_F(EditCommands, UndoOfShowPeriodsPutsTheItemsBack) {
  TEH[wGrammar]->SetText("S --> C4 D4\r");
  ASSERT_EQ(CompileCheck(), OK);
  Text(wData, "C4 D4 E4\rC4 _ D4", 0, 16);
  plat::PutClipboard(plat::kTextFlavor, "mine");
  ASSERT_EQ(DoCommand(wData, MenuChoiceOf("Show periods")), OK);
  EXPECT_EQ(Data(), "/1 C4 D4 E4\r/1 C4 _ D4");
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Undo")), OK);
  EXPECT_EQ(Data(), "C4 D4 E4\rC4 _ D4");
  EXPECT_EQ(LastAction, 0);
  EXPECT_EQ(Clipboard(), "mine");
}

TEST_F(EditCommands, TheClipboardInTextsAndFields) {
  // A text: cut, then paste elsewhere, the document changed.
  Text(wData, "a b c", 0, 2);
  Dirty[wData] = 0;
  EXPECT_EQ(mCut(wData), OK);
  EXPECT_EQ(Clipboard(), "a ");
  EXPECT_EQ(Dirty[wData], 1);
  SetSelect(3, 3, TEH[wData]);
  EXPECT_EQ(mPaste(wData), OK);
  EXPECT_EQ(Data(), "b ca ");
  EXPECT_EQ(UndoPos, 3);
  // Clear leaves the clipboard as it was.
  SetSelect(0, 2, TEH[wData]);
  EXPECT_EQ(mClear(wData), OK);
  EXPECT_EQ(Data(), "ca ");
  EXPECT_EQ(Clipboard(), "a ");
  // A dialog's field: the clipboard is the same one, and the dialog is read back.
  QMActivateWindow(-10, wFindReplace);
  plat::DialogPtr find = gpDialogs[wFindReplace];
  plat::SetDialogItemText(find, 2, "old");
  plat::SelectDialogItemText(find, 2, 0, 3);
  EXPECT_EQ(mPaste(wFindReplace), OK);
  EXPECT_EQ(plat::GetDialogItemText(find, 2), "a ");
  EXPECT_EQ(U8(FindString), "a ");   // read back at once
  plat::SelectDialogItemText(find, 2, 0, 1);
  EXPECT_EQ(mCopy(wFindReplace), OK);
  EXPECT_EQ(Clipboard(), "a");
  // Refused: a window that takes no text, a locked text for Paste.
  EXPECT_EQ(mCut(wGraphic), NO);
  EXPECT_EQ(mPaste(wMessage), NO);
  EXPECT_EQ(mCopy(39), NO);
}

TEST_F(EditCommands, ACutThatEmptiesAWindowForgetsItsDocument) {
  Text(wData, "a b", 0, 3);
  std::snprintf(FileName[wData], sizeof FileName[wData], "%s", "x.qmda");
  Created[wData] = 1;
  EXPECT_EQ(mCut(wData), OK);
  EXPECT_EQ(FileName[wData][0], '\0');
  EXPECT_EQ(Created[wData], 0);
  // A cut that leaves text keeps it.
  Text(wData, "a b", 0, 1);
  std::snprintf(FileName[wData], sizeof FileName[wData], "%s", "x.qmda");
  EXPECT_EQ(mCut(wData), OK);
  EXPECT_EQ(std::string(FileName[wData]), "x.qmda");
}

TEST_F(EditCommands, TokenTypingIsOneSwitchForBothItems) {
  Token = 0;
  Dirty[wSettings] = 0;
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Type tokens")), OK);
  EXPECT_EQ(Token, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Type tokens")), OK);
  EXPECT_EQ(Token, 0);
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Type text")), OK);
  EXPECT_EQ(Token, 1);
}

TEST_F(EditCommands, TypingFromAMidiKeyboard) {
  // Refused while MIDI output is off, or while NoteOns are filtered out.
  OutMIDI = 0;
  responder.ExpectAlert("Cannot type from MIDI because MIDI input/output is inactive");
  EXPECT_EQ(mTypeNote(wData), NO);
  EXPECT_EQ(ReadKeyBoardOn, 0);
  OutMIDI = 1;
  NoteOnIn = 0;
  responder.ExpectAlert("Can't type from MIDI because NoteOn's are not received. Check MIDI filter");
  EXPECT_EQ(mTypeNote(wData), NO);
  EXPECT_EQ(Nw, wMIDIfilter);
  NoteOnIn = 1;
  EXPECT_EQ(mTypeNote(wData), OK);
  EXPECT_EQ(ReadKeyBoardOn, 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "Entering data from MIDI keyboard. Type cmd-J to return to text mode…");
  // Typing on: the command only ends it, even with the output switched off meanwhile.
  OutMIDI = 0;
  EXPECT_EQ(mTypeNote(wData), OK);
  EXPECT_EQ(ReadKeyBoardOn, 0);
  EXPECT_FALSE(Window[wMessage]->visible);
}

TEST_F(EditCommands, PickedNamesAreTypedWithTheirArguments) {
  // From a dialog, a performance control goes into the last edited text.
  Text(wData, "C4 ", 3, 3);
  QMActivateWindow(-10, wMetronom);
  Dirty[wData] = 0;
  {
    const Answers answers{"_switchon"};
    EXPECT_EQ(DoCommand(wMetronom, MenuChoiceOf("Pick performance control...")), OK);
  }
  EXPECT_EQ(Data(), "C4  _switchon(•,•)");
  EXPECT_EQ(Dirty[wData], 1);
  // A procedure goes into the grammar, which needs compiling again.
  TEH[wGrammar]->SetText("S --> a");
  SetSelect(7, 7, TEH[wGrammar]);
  CompiledGr = 1;
  {
    const Answers answers{"_goto"};
    EXPECT_EQ(mPickGrammarProcedure(wData), OK);
  }
  EXPECT_EQ(U8(WindowText(wGrammar)), "S --> a _goto(•,•)");
  EXPECT_EQ(CompiledGr, 0);
  // Nothing chosen: nothing typed.
  {
    const Answers answers{"Cancel"};
    EXPECT_EQ(mPickGrammarProcedure(wData), OK);
  }
  EXPECT_EQ(U8(WindowText(wGrammar)), "S --> a _goto(•,•)");
}

}  // namespace
