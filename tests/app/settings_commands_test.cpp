// The commands of the Settings menu.

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/settings_commands.h"
#include "core/default_performance_values.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/tokens.h"
#include "midi/note_names.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

// Runs Settings menu commands by their item text and checks what they leave behind: the window or
// floating dialog shown, the field texts, the note convention and the piano roll switch. A test
// sets the engine's globals first, chooses the item through DoCommand, then compares. The globals
// carry over from one step to the next within a test, so flags such as Dirty and CompiledGr are
// put back before a command whose effect on them is checked.
class SettingsCommands : public QmTest {
 protected:
  static int Choose(const char* item) { return DoCommand(wData, MenuChoiceOf(MR(item).c_str())); }
  static std::string Item(plat::DialogPtr d, int item) { return plat::GetDialogItemText(d, item); }
};

TEST_F(SettingsCommands, TheSettingsWindowsComeToTheFrontShowingTheirValues) {
  Qclock = 2.;
  // The stored size is twice the number of symbols plus 2, so 1402 is shown as (1402 - 2) / 2 =
  // 700. The Qclock of 2 above gives the metronome field 60 * 2 = 120.
  BufferSize = 2 * 700 + 2;
  const struct {
    const char* item;
    int window;
  } cases[] = {{"Metronome...", wMetronom},         {"Computation settings", wComputationSettings},
               {"Input and output settings", wSettings}, {"Random sequence...", wRandomSequence},
               {"Time accuracy...", wTimeAccuracy}, {"Buffer size...", wBuffer},
               {"Graphic settings...", wGraphicSettings}};
  for (const auto& c : cases) {
    EXPECT_EQ(Choose(c.item), OK) << c.item;
    EXPECT_EQ(Nw, c.window) << c.item;
    EXPECT_TRUE(Window[c.window]->visible) << c.item;
    EXPECT_EQ(plat::FrontWindow(), Window[c.window]) << c.item;
  }
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wMetronom], 1), "120.0000");
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wBuffer], 1), "700");
}

TEST_F(SettingsCommands, TheFloatingSettingsDialogsAreFilled) {
  C4key = 48;
  DeftVolume = 100;
  // With 0 here button 4 of the strike dialog must come up switched on.
  StrikeAgainDefault = 0;
  EXPECT_EQ(Choose("Tuning..."), OK);
  EXPECT_TRUE(TuningPtr->visible);
  EXPECT_EQ(Item(TuningPtr, 2), "48");
  EXPECT_EQ(Choose("Default performance values..."), OK);
  EXPECT_TRUE(DefaultPerformanceValuesPtr->visible);
  EXPECT_EQ(Item(DefaultPerformanceValuesPtr, 3), "100");
  EXPECT_EQ(Choose("Default strike mode..."), OK);
  EXPECT_TRUE(StrikeModePtr->visible);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(StrikeModePtr, 4)->control), 1);
  EXPECT_EQ(Choose("File save preferences..."), OK);
  EXPECT_TRUE(FileSavePreferencesPtr->visible);
  EXPECT_EQ(Item(FileSavePreferencesPtr, 22), "2.00");
}

TEST_F(SettingsCommands, NoteConventions) {
  // The French convention twice: changed once, the note names shown both times.
  CompiledGr = CompiledAl = 1;
  // Cleared so that the 1 found after the command can only come from the change of convention.
  Dirty[wSettings] = 0;
  EXPECT_EQ(Choose("French note convention"), OK);
  EXPECT_EQ(NoteConvention, FRENCH);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompiledAl, 0);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_TRUE(MIDIkeyboardPtr->visible);
  EXPECT_EQ(Item(MIDIkeyboardPtr, 3), "re");
  CompiledGr = CompiledAl = 1;
  Dirty[wSettings] = 0;
  // Hidden on purpose: choosing the convention already in force must still bring the dialog back,
  // while leaving the compiled flags and Dirty alone.
  ShowFloatingDialog(FloatingDialog::MIDIkeyboard, false);
  EXPECT_EQ(Choose("French note convention"), OK);
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(Dirty[wSettings], 0);
  EXPECT_TRUE(MIDIkeyboardPtr->visible);
  EXPECT_EQ(Choose("Indian note convention"), OK);
  EXPECT_EQ(NoteConvention, INDIAN);
  // "re" is the name in both the French and the Indian convention, so this item can't tell them
  // apart; the "sa" of item 1 does.
  EXPECT_EQ(Item(MIDIkeyboardPtr, 3), "re");
  EXPECT_EQ(Item(MIDIkeyboardPtr, 1), "sa");
  EXPECT_EQ(Choose("English note convention"), OK);
  EXPECT_EQ(Item(MIDIkeyboardPtr, 2), "C#");
  // The key numbers hide the note names.
  EXPECT_EQ(Choose("Key numbers"), OK);
  EXPECT_EQ(NoteConvention, KEYS);
  EXPECT_FALSE(MIDIkeyboardPtr->visible);
}

TEST_F(SettingsCommands, PianoRoll) {
  ASSERT_EQ(ShowPianoRoll, 0);
  // A switch for the items played from now on: no item is needed to choose it.
  EXPECT_EQ(Choose("Piano roll"), OK);
  EXPECT_EQ(ShowPianoRoll, 1);
  EXPECT_EQ(ToldAboutPianoRoll, 1);
  EXPECT_EQ(Choose("Piano roll"), OK);
  EXPECT_EQ(ShowPianoRoll, 0);
}

}  // namespace
