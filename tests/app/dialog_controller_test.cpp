// Clicks in the settings dialogs, as the user makes them: each click goes through the
// event loop to the dialog controller.

#include <string>

#include "app/dialog_controller.h"
#include "app/event_loop.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/keyboard_tokens.h"
#include "core/metronome_settings.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/rewriting.h"
#include "grammar/tokens.h"
#include "midi/note_names.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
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
