// The command table, its dispatch, and the produce command.

#include <filesystem>
#include <string>

#include "app/action_commands.h"
#include "app/commands.h"
#include "scripts/script_instructions.h"
#include "app/device_commands.h"
#include "app/display_commands.h"
#include "app/edit_commands.h"
#include "app/file_commands.h"
#include "app/help.h"
#include "app/listing_commands.h"
#include "app/midi_dump_commands.h"
#include "app/open_file_command.h"
#include "app/print_commands.h"
#include "app/project_commands.h"
#include "app/prototype_commands.h"
#include "app/menu_bar.h"
#include "app/search_commands.h"
#include "app/settings_commands.h"
#include "app/task_commands.h"
#include "app/window_commands.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

// Checks how a menu choice becomes a command: the item's text is resolved to a packed menu and
// item number, that number picks a handler from the table, and the dispatcher turns the handler's
// result into its own. Commands are run both directly and through DoCommand, because the two can
// answer differently for the same refusal. Expected prompts are queued on the responder before the
// command that raises them. The tests steer commands through global switches and read the effects
// back from the window texts. A last test, on the plain fixture, covers saving under a new name.
class Commands : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    // The grammars below rewrite to a and b, so both are put in the alphabet before any test body
    // runs.
    TEH[wAlphabet]->SetText("a b\r");
  }
  // U8 converts the window's text so that it can be compared with the literals here; line ends
  // stay "\r", as in "a b\r".
  static std::string Data() { return U8(WindowText(wData)); }
  // The menu ID goes in the high 16 bits and the item in the low 16: Choice(132, 2) is 8650752 + 2
  // = 8650754. A negative item overwrites the menu as well: Choice(129, -1) has all its bits set
  // and is simply -1.
  static int32_t Choice(int menu, int item) { return menu << 16 | item; }
};

TEST_F(Commands, TheTableHoldsTheHandlersAtTheirItems) {
  // Texts must match the menu items exactly, dots included, since each row is looked up by its
  // text. A new command needs a row here as well as its entry in the table.
  const struct {
    const char* text;
    CommandHandler handler;
  } filled[] = {{"About Quelmor...", mAbout},
                {"Undo", mUndo},
                {"Cut", mCut},
                {"Copy", mCopy},
                {"Paste", mPaste},
                {"Clear", mClear},
                {"Type text", mText},
                {"Type tokens", mToken},
                {"Type from MIDI keyboard", mTypeNote},
                {"Pick performance control...", mPickPerformanceControl},
                {"Pick grammar procedure...", mPickGrammarProcedure},
                {"Find and replace...", mFind},
                {"Enter and find", mEnterFind},
                {"Find again", mFindAgain},
                {"Check variables", mCheckVariables},
                {"List terminals", mListTerminals},
                {"List reserved words", mListReserved},
                {"Balance selection", mBalance},
                {"AZERTY keyboard", mAzerty},
                {"QWERTY keyboard", mQwerty},
                {"Print periods as bullets", mUseBullet},
                {"Split time objects", mSplitTimeObjects},
                {"Split variables", mSplitVariables},
                {"Grammar", mGrammar},
                {"Alphabet", mAlphabet},
                {"Data", mData},
                {"Settings", mMiscSettings},
                {"Time base", mTimeBase},
                {"Interaction", mInteraction},
                {"Script", mScript},
                {"Glossary", mGlossary},
                {"Keyboard", mKeyboard},
                {"Control panel", mControlPannel},
                {"Graphic", mGraphic},
                {"Trace", mTrace},
                {"Start string", mStartString},
                {"Scrap", mScrap},
                {"Notice", mNotice},
                {"Frequently asked questions", mFAQ},
                {"Show messages", mShowMessages},
                {"New project", mNewProject},
                {"Load project...", mLoadProject},
                {"Open file...", mOpenFile},
                {"Clear window", mClearWindow},
                {"Revert to saved", mRevert},
                {"Get info", mGetInfo},
                {"Receive MIDI data...", mReceiveMIDI},
                {"Send MIDI data...", mSendMIDI},
                {"Load time pattern...", mLoadTimePattern},
                {"Page setup...", mPageSetup},
                {"Print...", mPrint},
                {"Object prototypes", mObjectPrototypes},
                {"Save", mSaveFile},
                {"Save as...", mSaveAs},
                {"Load settings...", mLoadSettings},
                {"Save settings", mSaveSettings},
                {"Save settings as...", mSaveSettingsAs},
                {"Save start-up settings", mSaveStartup},
                {"Make grammar from table...", mMakeGrammarFromTable},
                {"Select all", mSelectAll},
                {"Compile", mCompile},
                {"Produce items", mProduce},
                {"Check determinism", mCheckDeterminism},
                {"Templates", mTemplates},
                {"Analyze selection", mAnalyze},
                {"Play selection", mPlaySelectionOrPrototype},
                {"Expand selection", mExpandSelection},
                {"Capture selection", mCaptureSelection},
                {"Show periods", mShowPeriods},
                {"Execute script", mExecuteScript},
                {"Transliterate text file...", mTransliterateFile},
                {"Pause", mPause},
                {"Resume", mResume},
                {"Stop", mStop},
                {"Reset session time", mResetSessionTime},
                {"Tell session time", mTellSessionTime},
                {"Help", mHelp},
                {"9 points", m9pt},
                {"10 points", m10pt},
                {"11 points", m11pt},
                {"12 points", m12pt},
                {"13 points", m13pt},
                {"14 points", m14pt},
                {"16 points", m16pt},
                {"18 points", m18pt},
                {"Change colours...", mChangeColor},
                {"Use graphics colours", mUseGraphicsColor},
                {"Use text colours", mUseTextColor},
                {"Metronome...", mMetronom},
                {"Computation settings", mComputationSettings},
                {"Input and output settings", mInputOutputSettings},
                {"Random sequence...", mRandomSequence},
                {"Time accuracy...", mTimeAccuracy},
                {"Buffer size...", mBufferSize},
                {"Graphic settings...", mGraphicSettings},
                {"Default performance values...", mDefaultPerformanceValues},
                {"Default strike mode...", mDefaultStrikeMode},
                {"File save preferences...", mFileSavePreferences},
                {"Tuning...", mTuning},
                {"French note convention", mFrenchConvention},
                {"English note convention", mEnglishConvention},
                {"Indian note convention", mIndianConvention},
                {"Key numbers", mKeyConvention},
                {"Piano roll", mPianoRoll},
                {"Real-time MIDI", mMIDI},
                {"Write MIDI file", mMIDIfile},
                {"Write Csound score", mCsound},
                {"Check MIDI input", mMIDIinputcheck},
                {"Check MIDI output", mMIDIoutputcheck},
                {"MIDI filter...", mMIDIfilter},
                {"MIDI orchestra", mMIDIorchestra},
                {"Csound instruments", mCsoundInstrumentsSpecs},
                {"MIDI devices...", mShowCMSettings},
                {"Open audio and MIDI set-up", mOpenAudioMidiSetup},
                {"Close window", mGoAway},
                {"Quit", mQuit}};
  int count = 0;
  // Each non-null entry adds 1. Comparing the total with the rows above catches a handler present
  // in the table but not listed here, which the loop over the rows could not notice.
  for (CommandHandler h : Menu) count += h != nullptr;
  EXPECT_EQ(count, static_cast<int>(std::size(filled)));
  for (const auto& f : filled) {
    const int32_t choice = MenuChoiceOf(f.text);
    // 0 means that no item has this text. The test must stop there, as a choice of 0 would give
    // the negative slot -128 * kMenuItemsPerMenu.
    ASSERT_NE(choice, 0) << f.text;
    // Menu IDs start at 128 and items at 1, and the item is not reduced by one. "Produce items",
    // menu 132 and item 2, is thus at 4 * kMenuItemsPerMenu + 2.
    const int slot = ((choice >> 16) - 128) * kMenuItemsPerMenu + (choice & 0xFFFF);
    // Both bounds are asserted before the indexing below, where the cast would turn a negative
    // slot into a huge index.
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, kMenuTableSize);
    EXPECT_EQ(Menu[static_cast<std::size_t>(slot)], f.handler) << f.text;
  }
  // A text may be qualified by its menu's title and a slash. The beginning of an item's text is
  // not enough, so "Produce" finds nothing.
  EXPECT_EQ(MenuChoiceOf("Action/Produce items"), Choice(132, 2));
  EXPECT_EQ(MenuChoiceOf("Produce"), 0);
}

TEST_F(Commands, Dispatch) {
  // Set for the produce command further down; the choices tried before it must leave the Data
  // window empty.
  TEH[wGrammar]->SetText(MR("S --> a b\r"));
  // Invalid choices do nothing.
  for (int32_t choice : {Choice(127, 1), Choice(138, 1), Choice(132, 0), Choice(132, 26), Choice(129, -1)})
    EXPECT_EQ(DoCommand(wData, choice), NO) << std::hex << choice;
  // An empty slot, the Apple and Script menus, a separator.
  for (int32_t choice : {Choice(133, 21), Choice(128, 2), Choice(137, 400), Choice(132, 12)})
    EXPECT_EQ(DoCommand(wData, choice), OK) << std::hex << choice;
  responder.Expect(plat::PromptKind::Alert, "", plat::Reply{});   // the About box
  EXPECT_EQ(DoCommand(wData, Choice(128, 1)), OK);
  EXPECT_EQ(Data(), "");
  // Produce, then the codes a handler passes up.
  Option = 1;
  EXPECT_EQ(DoCommand(wData, Choice(132, 2)), OK);
  EXPECT_EQ(Data(), "a b\r");
  // Option was 1 when the command was dispatched and is 0 once it returns, so it does not carry
  // over to the next command.
  EXPECT_EQ(Option, 0);
  // RESUME reaches the caller unchanged, unlike the NO of a refused produce command, which
  // DoCommand reports as OK.
  EXPECT_EQ(DoCommand(wData, Choice(132, 14)), RESUME);
}

TEST_F(Commands, ProduceRefusesAnEmptyGrammar) {
  // One expectation answers one alert, so it is queued again before the second refusal.
  responder.ExpectAlert("Can't produce items because grammar is empty");
  EXPECT_EQ(mProduce(wData), NO);
  // Refused, yet told: the command itself goes on as done.
  responder.ExpectAlert("Can't produce items because grammar is empty");
  EXPECT_EQ(DoCommand(wData, Choice(132, 2)), OK);
  // Under a script the compilation decides, and tells it in the Trace window.
  ScriptExecOn = 1;
  // No alert is queued for this call: with ScriptExecOn set, the message goes to the Trace window,
  // though the result is still NO.
  EXPECT_EQ(mProduce(wData), NO);
  EXPECT_NE(U8(WindowText(wTrace)).find("Grammar is empty!"), std::string::npos) << U8(WindowText(wTrace));
  // Cleared so that the steps below run as they would outside a script.
  ScriptExecOn = 0;
  // None of the three refusals may have written anything to the Data window.
  EXPECT_EQ(Data(), "");
  // Busy.
  TEH[wGrammar]->SetText(MR("S --> a\r"));
  // The grammar is now valid, so PolyOn alone causes the refusal. The same call succeeds as soon
  // as the flag is cleared.
  PolyOn = 1;
  EXPECT_EQ(mProduce(wData), NO);
  PolyOn = 0;
  EXPECT_EQ(mProduce(wData), OK);
  EXPECT_EQ(Data(), "a\r");
}

TEST_F(Commands, ProduceAndTheRandomSequence) {
  TEH[wGrammar]->SetText(MR("_randomize\rS --> X X X X X X\rX --> a\rX --> b\r"));
  // Re-seeding asked for while it is not allowed: allowed, and the item is produced.
  AllowRandomize = 0;
  responder.ExpectAlert("Since ‘_randomize’ was found, button ‘Allow randomize’ has been checked");
  EXPECT_EQ(mProduce(wData), OK);
  EXPECT_EQ(AllowRandomize, 1);
  const std::string first = Data();
  // Six letters, five spaces and the line end make 12 characters. Only the length is checked,
  // because which letters come out depends on the random choices.
  EXPECT_EQ(first.size(), 12u) << first;
  // The generator was used: the sequence goes on, or starts again from the seed.
  TEH[wData]->SetText("");
  // The same rules without _randomize, so that the grammar itself no longer asks for re-seeding
  // and the sequence can be repeated.
  TEH[wGrammar]->SetText(MR("S --> X X X X X X\rX --> a\rX --> b\r"));
  // Puts the generator back to its seed, which makes the next item the reference for the
  // comparison below.
  ResetRandom();
  ASSERT_EQ(mProduce(wData), OK);
  const std::string fromSeed = Data();
  // The generator has been used by the production just above, so the command asks before it goes
  // on.
  responder.ExpectQuestion("Reset random sequence", 2);   // Yes
  ASSERT_EQ(mProduce(wData), OK);
  // A new item is appended to the Data window. The same text twice shows that Yes restarted the
  // sequence from the seed.
  EXPECT_EQ(Data(), fromSeed + fromSeed);
  responder.ExpectQuestion("Reset random sequence", 3);   // Cancel
  // Cancel gives up the whole command, not just the reset: the result is NO and no third item is
  // added.
  EXPECT_EQ(mProduce(wData), NO);
  EXPECT_EQ(Data(), fromSeed + fromSeed);
}

TEST_F(Commands, ScriptMenuTemplatesGoWhereTheyAreWritten) {
  plat::MenuHandle script = plat::GetMenuHandle(137);
  ASSERT_NE(script, nullptr);
  // The templates follow the menu's two items, in the order of their list.
  ASSERT_EQ(plat::CountMenuItems(script), 2 + MaxScriptInstructions);
  // 0 can stand for "not found", as the search starts at item 3.
  int binding = 0, wait = 0;
  for (int item = 3; item <= plat::CountMenuItems(script); ++item) {
    const std::string text = U8(plat::GetMenuItemText(script, item));
    if (text == "IN Start play «note» channel «1..16»") binding = item;
    if (text == "Wait «long» ms") wait = item;
  }
  ASSERT_NE(binding, 0);
  ASSERT_NE(wait, 0);
  EXPECT_EQ(U8(plat::GetMenuItemText(script, 4)), "Define «variable» «definition»");
  // The commands come from the last edited window here, and still these two templates go to the
  // Interaction and Glossary windows: their own destination comes first.
  LastEditWindow = wData;
  // The low 16 bits are left clear, so an item number can be or-ed in.
  const int32_t choice = 137 << 16;
  EXPECT_EQ(DoCommand(wData, choice | binding), OK);
  EXPECT_EQ(DoCommand(wData, choice | 4), OK);
  EXPECT_EQ(U8(WindowText(wInteraction)), "IN Start play «note» channel «1..16»\r");
  EXPECT_EQ(U8(WindowText(wGlossary)), "Define «variable» «definition»\r");
  // Into the Script window, unless the command came from the last edited window,
  // which takes it without a line end.
  EXPECT_EQ(DoCommand(wGrammar, choice | wait), OK);
  EXPECT_EQ(U8(WindowText(wScript)), "Wait «long» ms\r");
  // Set again so that this step does not depend on what the insertions before it did to
  // LastEditWindow.
  LastEditWindow = wData;
  EXPECT_EQ(DoCommand(wData, choice | wait), OK);
  EXPECT_EQ(Data(), "Wait «long» ms");
  // Item 1 checks the script instead (its changes are offered for saving first: the
  // dialog cancelled, nothing is checked); the items beyond the menu insert nothing.
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", cancel);
  EXPECT_EQ(DoCommand(wData, choice | 1), OK);
  EXPECT_EQ(DoCommand(wData, choice | 400), OK);
  EXPECT_EQ(Data(), "Wait «long» ms");
  // Neither the cancelled check nor the item out of range may alter the two windows that received
  // the "Wait" template.
  EXPECT_EQ(U8(WindowText(wScript)), "Wait «long» ms\r");
}

TEST_F(Commands, TheMenuBar) {
  ASSERT_EQ(plat::MenuBar().size(), static_cast<std::size_t>(kMenuCount));
  // The IDs run without gaps from 128, which the slot arithmetic of the table test relies on.
  for (int i = 0; i < kMenuCount; ++i) EXPECT_EQ(plat::MenuBar()[static_cast<std::size_t>(i)]->id, 128 + i);
  // The Windows and Devices items carry their icons; the Quit item stays in the File menu.
  EXPECT_EQ(plat::MenuItemAt(plat::GetMenuHandle(136), 1)->icon, 129);
  // Icon numbers do not follow the items by a fixed offset: item 1 has 129, while item 10 has 136
  // and not 138.
  EXPECT_EQ(plat::MenuItemAt(plat::GetMenuHandle(136), 10)->icon, 136);
  EXPECT_EQ(plat::MenuItemAt(plat::GetMenuHandle(136), 12)->icon, 0);
  EXPECT_EQ(plat::MenuItemAt(plat::GetMenuHandle(135), 10)->icon, 144);
  EXPECT_EQ(plat::MenuItemAt(plat::GetMenuHandle(135), 11)->icon, 142);
  EXPECT_EQ(plat::MenuItemAt(plat::GetMenuHandle(135), 1)->icon, 0);
  // The shift binds tighter than the bitwise or, so this is (129 << 16) | 25, the value
  // Choice(129, 25) would give.
  EXPECT_EQ(MenuChoiceOf("File/Quit"), 129 << 16 | 25);
}

}  // namespace

namespace {

using SaveCommands = QmTest;

TEST_F(SaveCommands, SaveAsReturnsTheSaversResult) {
  // So that a script can tell whether the file was written.
  TEH[wData]->SetText("a b\r");
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::SaveFile, "", cancel);
  // The handler is called directly, because DoCommand may report a refusal as OK and hide the
  // result tested here.
  EXPECT_EQ(mSaveAs(wData), NO);
  // A cancelled dialog must leave the window marked as having no file; the flag becomes 1 only
  // after the successful save below.
  EXPECT_EQ(Created[wData], 0);
  plat::Reply file;
  file.item = 1;
  file.path = sandbox + "/work/x.qmda";
  responder.Expect(plat::PromptKind::SaveFile, "", file);
  EXPECT_EQ(mSaveAs(wData), OK);
  EXPECT_EQ(Created[wData], 1);
  // The result and the flag could both be set without any writing, so the file itself is looked
  // for on disk.
  EXPECT_TRUE(std::filesystem::exists(file.path));
}

}  // namespace
