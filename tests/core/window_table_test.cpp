/*
 * Checks what start-up builds: the table of window properties, the windows, dialogs and scroll
 * bars made from it, and the panels of buttons laid out from string lists. The first group of
 * tests reads the globals that a successful start-up leaves behind. The second changes the
 * resources, runs Inits again and expects an alert and an abort. Window w is made from resource
 * 511 + w, which links the resource numbers in the second group to the window numbers in its
 * alerts.
 */
#include <string>

#include "app/startup.h"
#include "app/window_activation.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

using WindowTable = QmTest;

TEST_F(WindowTable, FixedPropertiesOfSomeWindows) {
  // The rows are filled by position, so a new column must be added at the same place in each of
  // them.
  struct Row {
    int w;
    const char* name;
    const char* deft;
    const char* type;
    const char* prefix;
    int dialog, fields, editable, needSave, grow, graf, locked;
  };
  const Row rows[] = {
      {wGrammar, "Grammar", "New Grammar", "grammar", "-gr.", 0, 0, 1, 1, 1, 0, 0},
      {wMessage, "Message", "Message", "", "", 0, 0, 1, 0, 0, 0, 1},
      {wGraphic, "Graphic", "Graphic", "", "", 0, 0, 0, 0, 1, 1, 0},
      {wInfo, "Info", "Info", "", "", 0, 0, 1, 0, 0, 0, 1},
      {wScript, "Script", "New script", "script", "+sc.", 0, 0, 1, 1, 1, 0, 0},
      {wScrap, "Scrap", "Scrap", "", "", 0, 0, 1, 1, 1, 0, 0},
      {wRandomSequence, "Weight", "Random", "weights", "-wg.", 1, 1, 0, 0, 0, 0, 0},
      {wTimeBase, "Time base", "Time base", "time-base", "-tb.", 1, 1, 0, 1, 0, 0, 0},
      {wScriptDialog, "Script dialog", "Script", "", "", 1, 0, 0, 0, 0, 0, 0},
      {wComputationSettings, "Computation settings", "", "MIDI", "", 1, 0, 0, 1, 0, 0, 0},
      {wSettings, "General settings", "", "settings", "-se.", 1, 0, 0, 0, 0, 0, 0},
      {wPrototypes, "Object Prototypes", "New prototypes", "sound-objects", "-mi.", 1, 1, 0, 1, 0, 1, 0},
      {wPrototypes7, "Prototypes (7)", "Csound object prototype", "", "", 1, 0, 1, 0, 0, 0, 0},
      {wCsoundTables, "Csound tables", "", "", "", 1, 0, 1, 1, 0, 0, 0},
      {wMIDIorchestra, "MIDI orchestra", "MIDI orchestra", "MIDI orchestra", "-or.", 1, 1, 0, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(WindowName[r.w], r.name);
    EXPECT_STREQ(DeftName[r.w], r.deft) << r.w;
    EXPECT_STREQ(DocumentTypeName[r.w], r.type) << r.w;
    EXPECT_STREQ(FilePrefix[r.w], r.prefix) << r.w;
    EXPECT_EQ(IsDialog[r.w], r.dialog) << r.w;
    EXPECT_EQ(HasFields[r.w], r.fields) << r.w;
    EXPECT_EQ(Editable[r.w], r.editable) << r.w;
    EXPECT_EQ(NeedSave[r.w], r.needSave) << r.w;
    EXPECT_EQ(OKgrow[r.w], r.grow) << r.w;
    EXPECT_EQ(GrafWindow[r.w], r.graf) << r.w;
    EXPECT_EQ(LockedWindow[r.w], r.locked) << r.w;
  }
  // Dialogs take the indices from 14 upwards, so inserting a plain window would shift that
  // boundary.
  for (int w = 0; w < WMAX; ++w) EXPECT_EQ(IsDialog[w], w >= 14 ? 1 : 0) << w;
}

// The table's flags decide which handles exist: a window without text, dialog or scroll bar has a
// null entry there. Code that indexes TEH, gpDialogs, vScroll or hScroll must allow for that.
TEST_F(WindowTable, EveryWindowIsMadeWithItsTextAndDialog) {
  for (int w = 0; w < WMAX; ++w) {
    ASSERT_NE(Window[w], nullptr) << w;
    EXPECT_EQ(Window[w]->resourceId, 511 + w);
    EXPECT_EQ(TEH[w] != nullptr, Editable[w] == 1) << w;           // exactly the editable windows
    EXPECT_EQ(gpDialogs[w], IsDialog[w] ? Window[w] : nullptr) << w;
    EXPECT_EQ(Window[w]->isDialog, IsDialog[w] == 1) << w;
    EXPECT_EQ(vScroll[w] != nullptr, OKvScroll[w] == 1) << w;
    EXPECT_EQ(hScroll[w] != nullptr, OKhScroll[w] == 1) << w;
    EXPECT_EQ(Window[w]->themeBackground, WindowUsesThemeBkgd[w] == 1) << w;
    EXPECT_EQ(WindowIndexOf(Window[w]), w);
    // The title is the default name, or the resource's when there is none.
    if (DeftName[w][0] != '\0') {
      EXPECT_EQ(plat::GetWTitle(Window[w]), DeftName[w]);
    }
  }
  // A floating dialog is a real window but has no place in the table, so the lookup answers WMAX,
  // one past the last index.
  EXPECT_EQ(WindowIndexOf(ResumeStopPtr), WMAX);
  EXPECT_EQ(IsHTML[wCsoundTables], 1);
  EXPECT_EQ(TEH[wInfo]->Alignment(), plat::TextAlignment::FlushRight);
  EXPECT_EQ(TEH[wData]->Alignment(), plat::TextAlignment::FlushLeft);
  EXPECT_EQ(TEH[wInfo]->TypingStyle().color, (plat::RGBColor{0, 0, 0xFFFF}));   // blue
  EXPECT_EQ(TEH[wData]->TypingStyle().size, 10);
  // Start-up makes the windows without activating one of them.
  EXPECT_EQ(Nw, -1);
  EXPECT_EQ(Buttonheight, 14);
  // The MIDI orchestra starts with its default lines.
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], 16), "[unknown instrument]");
}

TEST_F(WindowTable, FloatingDialogsAreMadeHiddenButTheGreeting) {
  for (plat::WindowRecord* d : {ResumeStopPtr, ResumeUndoStopPtr, ReplaceCommandPtr, MIDIkeyboardPtr,
                                FileSavePreferencesPtr, PatternPtr, EnterPtr, FAQPtr, SixteenPtr, StrikeModePtr,
                                TuningPtr, DefaultPerformanceValuesPtr, CsoundInstrMorePtr, MIDIinoutPtr,
                                MIDIprogramPtr}) {
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->visible) << d->title;
  }
  ASSERT_NE(GreetingsPtr, nullptr);
  EXPECT_TRUE(GreetingsPtr->visible);
  EXPECT_TRUE(ResumeStopPtr->themeBackground);
  EXPECT_FALSE(TuningPtr->themeBackground);

  // Showing the dialog also brings it in front of the table's windows.
  ShowFloatingDialog(FloatingDialog::ResumeStop, true);
  EXPECT_EQ(plat::FrontWindow(), ResumeStopPtr);
  EXPECT_TRUE(FloatingDialogShown(FloatingDialog::ResumeStop));
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  EXPECT_FALSE(FloatingDialogShown(FloatingDialog::ResumeStop));
}

TEST_F(WindowTable, StartUpShowsTheVersionAndABanner) {
  // Start-up has already run once for the fixture, so its blocks are released before Inits builds
  // everything again.
  plat::ReleaseAllBlocks();
  ASSERT_EQ(Inits(), OK);   // the fixture empties these windows afterwards; here they are as made
  EXPECT_EQ(WindowText(wMessage), "Quelmor version QM2.9.8");
  EXPECT_EQ(WindowText(wInfo), "Composing, analysing and performing music with formal grammars");
  // Both lie along the bottom of the screen.
  EXPECT_EQ(Window[wMessage]->bounds, (plat::Rect{756, 0, 768, 1024}));
  // Rectangles are top, left, bottom, right. Both windows are 12 pixels high, and Info ends at
  // 755, one pixel above the top of Message at 756.
  EXPECT_EQ(Window[wInfo]->bounds, (plat::Rect{743, 341, 755, 1024}));
}

// Pages that share one document answer with the same owner: the prototype pages give 26, except
// page 7, which gives 32, itself. An index outside the table falls back on the window edited last.
TEST_F(WindowTable, FindGoodIndexMapsPagesToTheirDocument) {
  struct Case {
    int w, owner;
  };
  const Case cases[] = {{wPrototypes, 26},  {wPrototypes2, 26}, {wPrototypes3, 26}, {wPrototypes4, 26},
                        {wPrototypes5, 26}, {wPrototypes6, 26}, {wPrototypes8, 26}, {wPrototypes7, 32},
                        {wCsoundTables, 35}, {wCsoundInstruments, 35}, {wData, 7}, {wMIDIorchestra, 38}};
  for (const Case& c : cases) EXPECT_EQ(FindGoodIndex(c.w), c.owner) << c.w;
  LastEditWindow = wScript;
  EXPECT_EQ(FindGoodIndex(39), wScript);
  EXPECT_EQ(FindGoodIndex(-1), wScript);
}

TEST_F(WindowTable, MustBeSavedNamesTheSettingsSwitches) {
  std::string saved;
  // The range runs on past 26, the last switch to be saved, so that a wrong yes further up would
  // show in the string.
  for (int k = 0; k <= 40; ++k)
    if (MustBeSaved(k)) saved += std::to_string(k) + " ";
  EXPECT_EQ(saved, "0 1 2 3 9 10 11 16 17 18 19 20 21 22 23 24 26 ");
}

// Buttons are numbered straight through both lists: 16 titles in list 310 give switches 0 to 15,
// and the 12 of list 311 go on from 16. A title's place therefore decides which switch it works;
// adding one to the first list shifts the second.
TEST_F(WindowTable, PanelsHoldTheRunSwitchesInOrder) {
  ASSERT_EQ(Jbutt, 28);
  const plat::StringListResource* first = plat::GetStringList(310);
  const plat::StringListResource* second = plat::GetStringList(311);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->strings.size() + second->strings.size(), 28u);
  for (int j = 0; j < Jbutt; ++j) {
    const bool inFirst = j < static_cast<int>(first->strings.size());
    const std::string& title = inFirst ? first->strings[j] : second->strings[j - first->strings.size()];
    ASSERT_NE(Hbutt[j], nullptr);
    EXPECT_EQ(Hbutt[j]->title, title);
    EXPECT_EQ(Hbutt[j]->owner, Window[inFirst ? wComputationSettings : wSettings]) << j;
    EXPECT_EQ(Hbutt[j]->kind, plat::checkBoxProc);
    EXPECT_EQ(Hbutt[j]->rect.Height(), 18);   // the taller buttons of a growing host
    EXPECT_LE(Hbutt[j]->rect.right, plat::PortRect(Hbutt[j]->owner).right);
  }
  EXPECT_EQ(first->strings[0], "Improvize");        // switch 0
  EXPECT_EQ(second->strings[0], "Real-time MIDI");  // switch 16, OutMIDI
  // Columns from the top: 9 rows of 18 pixels from 4 in a window 180 high.
  EXPECT_EQ(Hbutt[0]->rect, (plat::Rect{4, 4, 22, 4 + 18 + 9 * 7}));
  // The ninth button ends at 148 + 18 = 166. A tenth would end at 184, below the window's 180, so
  // button 9 opens the next column at the top.
  EXPECT_EQ(Hbutt[8]->rect.top, 4 + 8 * 18);
  EXPECT_EQ(Hbutt[9]->rect.top, 4);
  EXPECT_EQ(Hbutt[9]->rect.left, 4 + 22 * 7 + 18);   // the widest title of the first column: 22 characters
}

// Start-up over a changed resource file; the compiled resources come back afterwards.
class BrokenResources : public QmTest {
 protected:
  // The resources are shared by the tests, so they are restored before the base class cleans up.
  void TearDown() override {
    plat::ResetResources();
    QmTest::TearDown();
  }
  // The added text stands in for the resource of the same kind and number. The alert is announced
  // before Inits runs, since it comes up during that call.
  void Expect(const std::string& resourceText, const std::string& alert) {
    plat::AddResourceText(resourceText);
    responder.ExpectAlert(alert);
    plat::ReleaseAllBlocks();
    EXPECT_EQ(Inits(), ABORT);
    EXPECT_EQ(EmergencyExit, 1);
  }
};

// A check box takes 18 pixels and 7 for each character, from 4: Cyclic play ends at 4 + 18 + 77 =
// 99, Use each subgrammar would end at 155.
TEST_F(BrokenResources, PanelPastItsRightLimitFailsStartUp) {
  // Improvize (9) and Cyclic play (11) fit in 100 pixels; Use each subgrammar (19) does not.
  Expect("dialog 535 \"Computation settings\" 60 20 240 480 panel check 310 100 0 0 0\nend\n",
         "Can't put more than 2 buttons on window 24");
}

// The dialog has a refcon but no panel entry, so there is no kind of button to make.
TEST_F(BrokenResources, PanelOfNoKindFailsStartUp) {
  Expect("dialog 535 \"Computation settings\" 60 20 240 480 refcon 40\nend\n", "Incorrect button type in window 24");
}

// List 363 does not exist, and -192 is the Mac's resource-not-found error.
TEST_F(BrokenResources, PanelWithoutItsListFailsStartUp) {
  Expect("dialog 536 \"General settings\" 60 20 240 480 panel push 363 0 0 0 0\nend\n",
         "Error -192 loading resource string list for window 25");
}

// Only the list is changed here; the error names window 25 because its panel takes its titles from
// list 311.
TEST_F(BrokenResources, PanelWithAnEmptyTitleFailsStartUp) {
  Expect("strings 311\n  \"Real-time MIDI\"\n  \"\"\nend\n", "Error in resource string list for window 25");
}

// The lower limit is 10, but the first button would run from 4 to 22, so not even one fits.
TEST_F(BrokenResources, PanelTooLowForOneRowFailsStartUp) {
  Expect("dialog 535 \"Computation settings\" 60 20 240 480 panel check 310 0 10 0 0\nend\n",
         "Can't put more than 0 buttons on window 24");
}

// Window 22 normally has no panel. Giving it the 12 titles of list 311 as well would bring the
// total from 28 to 40, more than the button table holds.
TEST_F(BrokenResources, TooManyButtonsInAllFailStartUp) {
  Expect("dialog 533 \"Script\" 0 0 300 400 panel push 311 0 0 0 0\nend\n", "Increase MAXBUTT: too many buttons");
}

// Windows 5 and 29 are both missing. Start-up does not stop at the first: it reports the plain
// window and the dialog, each with its own alert, and only then aborts.
TEST_F(BrokenResources, MissingWindowsFailStartUp) {
  plat::RemoveResource("window", 516);
  plat::RemoveResource("dialog", 540);
  responder.ExpectAlert("Can't load resource window ID#516");
  responder.ExpectAlert("Can't load dialog window ID#540");
  plat::ReleaseAllBlocks();
  EXPECT_EQ(Inits(), ABORT);
  EXPECT_EQ(EmergencyExit, 1);
}

}  // namespace
