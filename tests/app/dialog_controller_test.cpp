// Clicks in the settings dialogs, as the user makes them: each click goes through the
// event loop to the dialog controller.

#include <fstream>
#include <string>

#include "app/dialog_controller.h"
#include "app/event_loop.h"
#include "app/help.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/find_replace.h"
#include "core/input_transposition.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/keyboard_tokens.h"
#include "core/metronome_settings.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/derivation_stacks.h"
#include "grammar/derivation.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "grammar/tokens.h"
#include "midi/note_names.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "tests/support/qm_test.h"
#include "timing/item_timing.h"

namespace {

class DialogClicks : public QmTest {
 protected:
  // A click on an item of a numbered dialog, brought to the front first.
  static int Click(int w, int item) {
    ShowWindowInFront(w);
    return Click(gpDialogs[w], item);
  }
  static int Click(plat::DialogPtr d, int item) {
    plat::ShowWindow(d);
    plat::BringToFront(d);
    plat::ClickDialogItem(d, item);
    return app::MainEvent();
  }
  static int Value(plat::DialogPtr d, int item) { return plat::GetControlValue(plat::DialogItemAt(d, item)->control); }
};

TEST_F(DialogClicks, MetronomRadios) {
  TEH[wGrammar]->SetText(MR("RND\r_mm(60.0000) _smooth\rS --> a\r"));
  Nature_of_time = 0;
  Dirty[wMetronom] = 0;
  EXPECT_EQ(Click(wMetronom, 3), OK);   // striated
  EXPECT_EQ(Nature_of_time, 1);
  EXPECT_EQ(Value(gpDialogs[wMetronom], 3), 1);
  EXPECT_EQ(Value(gpDialogs[wMetronom], 2), 0);
  EXPECT_EQ(U8(WindowText(wGrammar)), "RND\rS --> a\r");
  EXPECT_EQ(Dirty[wMetronom], 0);
  // The same radio again changes nothing.
  TEH[wGrammar]->SetText(MR("RND\r_mm(60.0000) _striated\rS --> a\r"));
  EXPECT_EQ(Click(wMetronom, 3), OK);
  EXPECT_EQ(U8(WindowText(wGrammar)), "RND\r_mm(60.0000) _striated\rS --> a\r");
}

TEST_F(DialogClicks, BufferGraphicAndTimeAccuracyRadios) {
  EXPECT_EQ(Click(wBuffer, 3), OK);
  EXPECT_EQ(UseBufferLimit, 1);
  EXPECT_EQ(Value(gpDialogs[wBuffer], 2), 0);
  EXPECT_EQ(Click(wBuffer, 2), OK);
  EXPECT_EQ(UseBufferLimit, 0);
  EXPECT_EQ(Click(wGraphicSettings, 4), OK);
  EXPECT_EQ(StartFromOne, 0);
  EXPECT_EQ(Value(gpDialogs[wGraphicSettings], 4), 1);
  NotSaidKpress = 0;
  EXPECT_EQ(Click(wTimeAccuracy, 2), OK);
  EXPECT_EQ(QuantizeOK, 0);
  EXPECT_EQ(NotSaidKpress, 1);
  EXPECT_EQ(Value(gpDialogs[wTimeAccuracy], 3), 0);
  // A refused field keeps the dialog as it is: the click is used up.
  SetField(nullptr, wTimeAccuracy, 7, "0");
  responder.ExpectAlert("Minimum time resolution: 1ms");
  EXPECT_EQ(Click(wTimeAccuracy, 3), OK);
  EXPECT_EQ(QuantizeOK, 0);
}

TEST_F(DialogClicks, FloatingSettingsDialogs) {
  Dirty[wSettings] = 0;
  EXPECT_EQ(Click(StrikeModePtr, 4), OK);
  EXPECT_EQ(StrikeAgainDefault, 0);
  EXPECT_EQ(Value(StrikeModePtr, 2), 0);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(Click(StrikeModePtr, 1), OK);   // OK hides it
  EXPECT_FALSE(StrikeModePtr->visible);

  plat::DialogPtr prefs = FileSavePreferencesPtr;
  const struct {
    int item;
    int* global;
    int value;
  } radios[] = {{15, &MIDIfileType, 1}, {20, &CsoundFileFormat, 2}, {6, &FileSaveMode, 2},
                {2, &FileSaveMode, 0},  {7, &FileWriteMode, 0},     {16, &MIDIfileType, 2}};
  for (const auto& r : radios) {
    EXPECT_EQ(Click(prefs, r.item), OK) << r.item;
    EXPECT_EQ(*r.global, r.value) << r.item;
    EXPECT_EQ(Value(prefs, r.item), 1) << r.item;
  }
  // OK commits the dialog; a refusal keeps it up.
  SetField(prefs, -1, 22, "150");
  responder.ExpectAlert("Range for MIDI fade out is 0..100 seconds");
  plat::Reply cancel;
  cancel.item = 2;
  responder.Expect(plat::PromptKind::TextEntry, "Set fade out to…", cancel);
  EXPECT_EQ(Click(prefs, 1), OK);
  EXPECT_TRUE(prefs->visible);
  SetField(prefs, -1, 22, "1.5");
  EXPECT_EQ(Click(prefs, 1), OK);
  EXPECT_FALSE(prefs->visible);
  EXPECT_FLOAT_EQ(MIDIfadeOut, 1.5f);

  // The spelling of the note names.
  EXPECT_EQ(Click(MIDIkeyboardPtr, 14), OK);
  EXPECT_EQ(NameChoice[1], 1);
  EXPECT_EQ(Value(MIDIkeyboardPtr, 2), 0);
  EXPECT_EQ(Click(MIDIkeyboardPtr, 2), OK);
  EXPECT_EQ(NameChoice[1], 0);
}

TEST_F(DialogClicks, RefusedValuesKeepTheirDialogsUp) {
  SetField(TuningPtr, -1, 2, "1");
  responder.ExpectAlert("Key for C4 should be in range 2..127 (typ. 60). Can't accept 1");
  EXPECT_EQ(Click(TuningPtr, 1), OK);
  EXPECT_TRUE(TuningPtr->visible);
  SetField(TuningPtr, -1, 2, "64");
  EXPECT_EQ(Click(TuningPtr, 1), OK);
  EXPECT_FALSE(TuningPtr->visible);
  EXPECT_EQ(C4key, 64);

  SetField(DefaultPerformanceValuesPtr, -1, 4, "0");
  responder.ExpectAlert("Default velocity should be in range 1..127 (typ. 64). Can't accept 0");
  EXPECT_EQ(Click(DefaultPerformanceValuesPtr, 1), OK);
  EXPECT_EQ(plat::GetDialogItemText(DefaultPerformanceValuesPtr, 4), "64");
  EXPECT_EQ(DeftVelocity, 64);
}

TEST_F(DialogClicks, KeyboardTokens) {
  // The fields are read first; the box switches token typing.
  SetField(nullptr, wKeyboard, 31, "re");
  EXPECT_EQ(Click(wKeyboard, 108), OK);
  EXPECT_EQ(Token, 1);
  EXPECT_EQ(Value(gpDialogs[wKeyboard], 108), 1);
  EXPECT_STREQ(*(*p_Token)[1], "re");
  responder.ExpectQuestion("Suppress all tokens", 2);   // Yes
  EXPECT_EQ(Click(wKeyboard, 109), OK);
  EXPECT_EQ(Token, 0);
  EXPECT_EQ(Value(gpDialogs[wKeyboard], 108), 0);
  EXPECT_STREQ(*(*p_Token)[1], "B");
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wKeyboard], 31), "B");
}

TEST_F(DialogClicks, ATextFieldTakesTheClick) {
  ShowWindowInFront(wBuffer);
  plat::ClickDialogItem(gpDialogs[wBuffer], 1);
  plat::Event e;
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
  EXPECT_EQ(DoDialog(e), kDialogUsed);
}

}  // namespace

namespace {

// The keys a dialog treats itself, help on its items, and the dialogs that the
// first version left out: the control panel's other buttons, the Script and
// find-replace dialogs, the close boxes that read their dialogs, page 4 of the
// prototype editor.
class DialogFrame : public DialogClicks {
 protected:
  void SetUp() override {
    DialogClicks::SetUp();
    TEH[wAlphabet]->SetText("a b\r");
    TEH[wGrammar]->SetText(MR("S --> a b\r"));
    QMActivateWindow(-10, wData);
  }
  static void Drain() {
    while (plat::PendingEventCount() > 0) app::MainEvent();
  }
  // A key as the keyboard sends it, and the result of its turn of the loop.
  static int Key(char c) {
    plat::PostKey(c);
    return app::MainEvent();
  }
  static std::string Text(plat::DialogPtr d, int item) { return plat::GetDialogItemText(d, item); }
};

TEST_F(DialogFrame, TabMovesToTheNextFieldAndReturnCommitsTheDialog) {
  QMActivateWindow(-10, wBuffer);
  plat::DialogPtr d = gpDialogs[wBuffer];
  Dirty[wBuffer] = 0;
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 1);
  EXPECT_EQ(Key('\t'), OK);
  EXPECT_EQ(Dirty[wBuffer], 1);   // tabbing through a dialog marks it typed into
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 5);
  // The field's whole text is selected: the keys replace it. Return commits and hides.
  EXPECT_EQ(Key('7'), OK);
  EXPECT_EQ(Text(d, 5), "7");
  EXPECT_EQ(Key('\r'), OK);
  EXPECT_EQ(DeftBufferSize, 16);
  EXPECT_FALSE(Window[wBuffer]->visible);
  // Enter commits too; a refused value keeps the dialog up.
  QMActivateWindow(-10, wGraphicSettings);
  SetField(nullptr, wGraphicSettings, 1, "0");
  responder.ExpectAlert("Scale out of range");
  EXPECT_EQ(Key(3), OK);
  EXPECT_TRUE(Window[wGraphicSettings]->visible);
  EXPECT_EQ(U8(TakeFailures().at(0)), "Scale out of range");
  SetField(nullptr, wGraphicSettings, 1, "5");
  EXPECT_EQ(Key(3), OK);
  EXPECT_FALSE(Window[wGraphicSettings]->visible);
}

TEST_F(DialogFrame, ReturnElsewhereIsAClickOnItemOne) {
  // In the control panel: its first button produces an item.
  QMActivateWindow(-10, wControlPannel);
  EXPECT_EQ(Key('\r'), OK);
  EXPECT_EQ(U8(WindowText(wData)), "a b\r");
  // In the note-name dialog: its first radio.
  NameChoice[0] = 1;
  ShowFloatingDialog(FloatingDialog::MIDIkeyboard, true);
  EXPECT_EQ(Key('\r'), OK);
  EXPECT_EQ(NameChoice[0], 0);
  ShowFloatingDialog(FloatingDialog::MIDIkeyboard, false);
  // In a dialog window that holds a text (the Csound tables), the key is the text's.
  ShowWindowInFront(wCsoundTables);
  plat::Event e;
  e.what = plat::keyDown;
  e.message = '\r';
  EXPECT_EQ(DoDialog(e), kNotDialogEvent);
}

TEST_F(DialogFrame, KeysGoWhereTheUserTypes) {
  // A key typed into the tuning dialog changes the settings before anything is read.
  Dirty[wSettings] = 0;
  ShowFloatingDialog(FloatingDialog::Tuning, true);
  plat::SelectDialogItemText(TuningPtr, 2, 0, 32767);
  EXPECT_EQ(Key('7'), OK);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(Text(TuningPtr, 2), "7");
  EXPECT_EQ(C4key, 60);
  // With the find-replace dialog the front window, a key goes to it even when a
  // floating dialog covers it.
  QMActivateWindow(-10, wFindReplace);
  ShowFloatingDialog(FloatingDialog::Tuning, true);
  EXPECT_EQ(Key('x'), OK);
  EXPECT_EQ(plat::FrontWindow(), Window[wFindReplace]);
  EXPECT_EQ(Text(gpDialogs[wFindReplace], 2), "x");
}

TEST_F(DialogFrame, HelpModeShowsTheEntryOfAButton) {
  std::ofstream(sandbox + "/app/QM2 help", std::ios::binary) << "### Produce items\nDerives an item.\n";
  OpenHelpIfThere();
  Help = 1;
  EXPECT_EQ(Click(wControlPannel, 1), OK);
  EXPECT_EQ(Help, 0);
  EXPECT_EQ(U8(SelectedHelpEntry()), "### Produce items\rDerives an item.\r");
  EXPECT_EQ(U8(WindowText(wData)), "");   // nothing was produced
  // The FAQ dialog's OK button leaves help mode and the dialog.
  Help = 1;
  EXPECT_EQ(Click(FAQPtr, 1), OK);
  EXPECT_EQ(Help, 0);
  EXPECT_FALSE(FAQPtr->visible);
}

TEST_F(DialogFrame, ControlPanelButtons) {
  // Buttons dimmed until a grammar is compiled; Show grammar lists it in the Trace.
  ASSERT_EQ(CompileCheck(), OK);
  ShowPannel(wControlPannel, 6);
  EXPECT_EQ(Click(wControlPannel, 6), OK);
  EXPECT_NE(U8(WindowText(wTrace)).find("S --> a b"), std::string::npos);
  // Repeat and Derive further are greyed while no derivation is stacked: a click does
  // nothing. With one stacked, the repeat still needs an item produced.
  EXPECT_EQ(Click(wControlPannel, 5), OK);
  ProduceStackDepth = 1;
  responder.ExpectAlert("Can't repeat… No item produced");
  EXPECT_EQ(Click(wControlPannel, 5), OK);
  // Panic and mute only say why they can't act; the Message window stays as it was.
  ShowMessage(0, wMessage, "shown");
  plat::ShowWindow(Window[wMessage]);
  responder.ExpectAlert("MIDI output is inactive (check the ‘Devices’ menu)");
  EXPECT_EQ(Click(wControlPannel, 16), OK);
  responder.ExpectAlert("‘Mute’ only works when Opcode OMS is active");
  EXPECT_EQ(Click(wControlPannel, 23), OK);
  EXPECT_TRUE(Window[wMessage]->visible);
  EXPECT_EQ(Click(wBuffer, 3), OK);   // a settings dialog's click ends by hiding it
  EXPECT_FALSE(Window[wMessage]->visible);
  // Derive further asks to reset weights that change per use; Cancel stops it.
  ResetWeights = 0;
  Varweight = 1;
  plat::Reply cancel;
  cancel.item = 3;
  responder.Expect(plat::PromptKind::Question, "Reset rule weights", cancel);
  EXPECT_EQ(Click(wControlPannel, 2), ABORT);
  EXPECT_EQ(DeriveFurther, 0);
  EXPECT_EQ(ResetWeights, 0);
  // Transpose input switches its box.
  EXPECT_EQ(Click(wControlPannel, 18), OK);
  EXPECT_EQ(TransposeInput, 1);
  EXPECT_EQ(Value(gpDialogs[wControlPannel], 18), 1);
}

TEST_F(DialogFrame, RepeatReplaysTheLastItem) {
  TEH[wGrammar]->SetText(MR("S --> A b\rA --> a\r"));
  EXPECT_EQ(Click(wControlPannel, 1), OK);
  ASSERT_EQ(U8(WindowText(wData)), "a b\r");
  responder.ExpectQuestion("Step by step", 1);
  responder.ExpectQuestion("Show decisions", 1);
  responder.ExpectQuestion("Display computation", 1);
  // The repeat ends as Stop ends a task; with none paused beneath it, the click is used.
  EXPECT_EQ(Click(wControlPannel, 5), OK);
  EXPECT_EQ(U8(WindowText(wData)), "a b\ra b\r");
  EXPECT_EQ(StepProduce, 0);
  EXPECT_EQ(Improvize, 0);
}

TEST_F(DialogFrame, TheScriptAndFindReplaceDialogs) {
  TEH[wScript]->SetText("Produce items\r");
  EXPECT_EQ(Click(wScriptDialog, 4), OK);   // Clear
  EXPECT_EQ(U8(WindowText(wScript)), "");
  EXPECT_EQ(Click(wScriptDialog, 5), OK);   // REC on, then off
  EXPECT_EQ(ScriptRecOn, 1);
  EXPECT_EQ(Click(wScriptDialog, 5), OK);
  EXPECT_EQ(ScriptRecOn, 0);
  // Load... asks for the script to open; a cancel loads nothing and leaves the text alone.
  plat::Reply cancelOpen;
  cancelOpen.cancelled = true;
  TEH[wScript]->SetText("Produce items\r");
  responder.ExpectQuestion("Clear ‘Script’ window ?", 1);
  responder.Expect(plat::PromptKind::OpenFile, "", cancelOpen);
  EXPECT_EQ(Click(wScriptDialog, 3), NO);
  EXPECT_EQ(U8(WindowText(wScript)), "Produce items\r");
  TakeFailures();

  TEH[wData]->SetText("a b a");
  TargetWindow = wData;
  SetField(nullptr, wFindReplace, 2, "a");
  SetField(nullptr, wFindReplace, 3, "c");
  IgnoreCase = 0;
  EXPECT_EQ(Click(wFindReplace, 8), OK);
  EXPECT_EQ(IgnoreCase, 1);
  EXPECT_EQ(Value(gpDialogs[wFindReplace], 8), 1);
  responder.ExpectAlert("End of document reached");
  EXPECT_EQ(Click(wFindReplace, 7), OK);   // Replace all
  EXPECT_EQ(U8(WindowText(wData)), "c b c");
  EXPECT_FALSE(Window[wFindReplace]->visible);
}

TEST_F(DialogFrame, CloseBoxesReadTheirDialogs) {
  ShowFloatingDialog(FloatingDialog::DefaultPerformanceValues, true);
  SetField(DefaultPerformanceValuesPtr, -1, 4, "0");
  responder.ExpectAlert("Default velocity should be in range 1..127 (typ. 64). Can't accept 0");
  plat::ClickCloseBox(DefaultPerformanceValuesPtr);
  Drain();
  EXPECT_TRUE(DefaultPerformanceValuesPtr->visible);
  SetField(DefaultPerformanceValuesPtr, -1, 4, "100");
  plat::ClickCloseBox(DefaultPerformanceValuesPtr);
  Drain();
  EXPECT_FALSE(DefaultPerformanceValuesPtr->visible);
  EXPECT_EQ(DeftVelocity, 100);
  // The tuning too: a frequency typed and the dialog closed is in force.
  ShowFloatingDialog(FloatingDialog::Tuning, true);
  SetField(TuningPtr, -1, 3, "432");
  plat::ClickCloseBox(TuningPtr);
  Drain();
  EXPECT_FALSE(TuningPtr->visible);
  EXPECT_DOUBLE_EQ(A4freq, 432.);
  TakeFailures();
}

}  // namespace

namespace {

// Page 4 of the prototype editor: a roll in percent is taken of the duration the
// object has once the roll is in place, and a percent that would divide by zero or
// turn the roll's sign is rejected.
class PrototypeRolls : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    GiveMIDI(a, Note(0, 1000));
    int lengthening = 0;
    ASSERT_EQ(SetPrototypeDuration(a, &lengthening), OK);
    ASSERT_EQ((*p_Dur)[a], 1000);
    iProto = a;
    QMActivateWindow(-10, wPrototypes4);
  }
  static void Roll(int item, int field, const char* typed) {
    SetField(nullptr, wPrototypes4, field, typed);
    plat::ClickDialogItem(gpDialogs[wPrototypes4], item);
    while (plat::PendingEventCount() > 0) app::MainEvent();
  }
};

TEST_F(PrototypeRolls, PercentsOfTheDurationToCome) {
  responder.ExpectAlert("A pre-roll of -100.00% of the duration is rejected: it must be more than -100%");
  Roll(23, 24, "-100");
  EXPECT_EQ((*p_PreRoll)[a], 0);
  EXPECT_EQ((*p_PreRollMode)[a], 0);
  Roll(23, 24, "50");   // 333 ms of the 667 that remain
  EXPECT_EQ((*p_PreRoll)[a], 333);
  EXPECT_EQ((*p_Dur)[a], 667);
  Roll(21, 22, "100");
  EXPECT_EQ((*p_PreRoll)[a], 100);
  EXPECT_EQ((*p_PreRollMode)[a], -1);
  EXPECT_EQ((*p_Dur)[a], 900);
  responder.ExpectAlert("A post-roll of 100.00% of the duration is rejected: it must be less than 100%");
  Roll(29, 30, "100");
  EXPECT_EQ((*p_PostRoll)[a], 0);
  Roll(29, 30, "10");   // 100 ms of the 1000 to come
  EXPECT_EQ((*p_PostRoll)[a], 100);
  EXPECT_EQ((*p_Dur)[a], 1000);
  responder.ExpectAlert("A post-roll of 1000 ms is rejected: it must be shorter than the duration (1000 ms)");
  Roll(27, 28, "1000");
  EXPECT_EQ((*p_PostRoll)[a], 0);
  EXPECT_EQ(TakeFailures().size(), 3u);
}

}  // namespace
