// The Windows menu and the About box.

#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands.h"
#include "app/window_commands.h"
#include "core/floating_dialogs.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "platform/responder.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

// Both helpers are static and keep no state of their own: they act on the program's globals, so a
// window brought up by one choice is still up at the next one in the same test.
class WindowCommands : public QmTest {
 protected:
  // Sets Option on every call, so that a choice made with the option key does not carry over into
  // the next plain one.
  static int Choose(const char* item, bool option = false) {
    Option = option ? 1 : 0;
    return DoCommand(wData, MenuChoiceOf(MR(item).c_str()));
  }
  // A null record counts as not shown, so a floating dialog that does not exist fails the check
  // instead of crashing the test.
  static bool Shown(plat::WindowRecord* w) { return w != nullptr && w->visible; }
};

TEST_F(WindowCommands, EachItemBringsItsWindowToTheFront) {
  const struct {
    const char* item;
    int window;
  } cases[] = {
      {"Grammar", wGrammar},     {"Alphabet", wAlphabet}, {"Data", wData},          {"Time base", wTimeBase},
      {"Interaction", wInteraction}, {"Script", wScript}, {"Glossary", wGlossary},  {"Keyboard", wKeyboard},
      {"Control panel", wControlPannel}, {"Graphic", wGraphic}, {"Trace", wTrace},  {"Start string", wStartString},
      {"Scrap", wScrap},         {"Notice", wNotice},     {"Settings", wTimeAccuracy},
  };
  // Settings is the last row on purpose: the checks after the loop look at the floating dialogs
  // its choice left on the screen.
  for (const auto& c : cases) {
    ASSERT_EQ(Choose(c.item), OK) << c.item;
    EXPECT_EQ(Nw, c.window) << c.item;
    EXPECT_EQ(plat::FrontWindow(), Window[c.window]) << c.item;
  }
  // The settings bring their floating dialogs too; with the option key only the two
  // settings windows come.
  for (plat::WindowRecord* d : {StrikeModePtr, FileSavePreferencesPtr, DefaultPerformanceValuesPtr, TuningPtr})
    EXPECT_TRUE(Shown(d));
  // The plain choice above left Tuning visible. Unless it is put away first, the check below could
  // not tell whether the option key kept it from coming.
  ShowFloatingDialog(FloatingDialog::Tuning, false);
  ASSERT_EQ(Choose("Settings", /*option=*/true), OK);
  EXPECT_EQ(Nw, wSettings);
  EXPECT_FALSE(Shown(TuningPtr));
  // The questions start help mode.
  Help = 0;
  // Help is cleared beforehand so that the 1 read below can only come from this choice, and
  // cleared again at the end to leave help mode.
  ASSERT_EQ(Choose("Frequently asked questions"), OK);
  EXPECT_TRUE(Shown(FAQPtr));
  EXPECT_EQ(Help, 1);
  Help = 0;
}

TEST_F(WindowCommands, TheOptionKeyShowsTheCompiledForm) {
  // No grammar to compile: said, and the window comes forward.
  responder.ExpectAlert("Grammar is empty!");
  // One choice raises both alerts and still returns OK with the grammar window in front.
  responder.ExpectAlert("No token created in grammar");
  ASSERT_EQ(Choose("Grammar", /*option=*/true), OK);
  EXPECT_EQ(Nw, wGrammar);
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText("S --> a b\r");
  ASSERT_EQ(Choose("Grammar", /*option=*/true), OK);
  EXPECT_NE(WindowLines(wTrace).find("[1] <127> RND S --> a b"), std::string::npos) << WindowLines(wTrace);
  // With the option key it is the Trace window that ends up in front, not the Alphabet window the
  // item names.
  ASSERT_EQ(Choose("Alphabet", /*option=*/true), OK);
  EXPECT_EQ(Nw, wTrace);
}

TEST_F(WindowCommands, TheAboutBoxShowsTheCreditsAndTheLicence) {
  // Each temporary stream closes at the end of its statement, so the text is on disk before the
  // command reads it.
  std::ofstream(sandbox + "/app/Credits.txt") << "Written by us.\r";
  std::ofstream(sandbox + "/app/License.txt") << "Share it.\r";
  plat::Reply credits;
  credits.item = 2;   // the buttons in their item order: OK, Credits, Licence
  // The three rounds each expect a different fragment of the box's text, so together they check
  // several of its lines.
  responder.Expect(plat::PromptKind::Alert, "Linux 2.9.8", credits);
  ASSERT_EQ(Choose("About Quelmor..."), OK);
  EXPECT_EQ(WindowLines(wNotice), "Written by us.\n");   // "Credits" is not there: "Credits.txt" is
  plat::Reply licence;
  licence.item = 3;
  responder.Expect(plat::PromptKind::Alert, "Built ", licence);
  ASSERT_EQ(Choose("About Quelmor..."), OK);
  EXPECT_EQ(WindowLines(wNotice), "Share it.\n");
  // With the file gone, a single choice leads to two prompts, the box and then the alert, and the
  // command still returns OK.
  std::filesystem::remove(sandbox + "/app/License.txt");
  responder.Expect(plat::PromptKind::Alert, "Text engine", licence);
  responder.ExpectAlert("The file ‘License.txt’ is not in the program’s folder");
  ASSERT_EQ(Choose("About Quelmor..."), OK);
}

}  // namespace
