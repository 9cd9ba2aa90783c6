// Start-up and the end of a session: the start-up files, the events the program is
// launched with, the start-up choice, the start-up, shut-down and document scripts.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/open_documents.h"
#include "app/startup.h"
#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/remote_events.h"
#include "platform/resources.h"
#include "scripts/remote_control.h"
#include "tests/support/qm_test.h"

namespace {

const std::string kHeader = "// Quelmor version QM2.9.8\r// Script file saved as 'x'.\r";
const uint32_t kCore = plat::FourCharCode("aevt");

class StartUpTest : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    std::filesystem::create_directory(sandbox + "/config/Quelmor");
  }
  void Put(const std::string& where, const std::string& bytes) const {
    std::ofstream(sandbox + "/" + where, std::ios::binary) << bytes;
  }
  void PutProject() const {
    Put("work/g.qmgr", "-ho.t\rS --> a b\r");
    Put("work/-ho.t", "a b\r");
  }
  std::string Work(const std::string& name) const { return sandbox + "/work/" + name; }
  static void Post(const char (&id)[5], const std::vector<std::string>& files = {}) {
    plat::PostAppleEvent(kCore, plat::FourCharCode(id), files);
  }
  // The reply that chooses the button of the start-up choice whose item is `item`.
  static plat::Reply Choose(int item) {
    const plat::WindowResource* alert = plat::GetAlertResource(128);
    plat::Reply r;
    int index = 0;
    for (const plat::ItemResource& i : alert->items) {
      if ((i.type & 0x7F) != plat::kButtonItem) continue;
      ++index;
      if (i.number == item) r.item = index;
    }
    return r;
  }
  static std::string Text(int w) { return U8(WindowText(w)); }
};

TEST_F(StartUpTest, LaunchedWithDocuments) {
  PutProject();
  Post("odoc", {Work("g.qmgr"), Work("nowhere.qmda")});
  InitOn = 1;
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(InitOn, 0);
  // The documents open; no start-up script, no start-up choice.
  EXPECT_EQ(Text(wGrammar), "-ho.t\rS --> a b\r");
  EXPECT_EQ(Text(wAlphabet), "a b\r");
  EXPECT_EQ(ReceivedOpenAppEvent, 0);
  EXPECT_EQ(DocumentsNotOpened, 1);
  EXPECT_NE(Text(wTrace).find("QM2 was unable to open ‘" + Work("nowhere.qmda") + "’"), std::string::npos) << Text(wTrace);
  EXPECT_EQ(Nw, wTrace);
  // The start-up settings that are not there are told in the Message window only.
  EXPECT_EQ(plat::PendingEventCount(), 0u);
}

TEST_F(StartUpTest, OneDocumentOfAKindOpensAndTheOthersAreTold) {
  PutProject();
  Put("work/h.qmgr", "S --> c\r");
  Put("work/take.mid", "MThd");
  Post("odoc", {Work("g.qmgr"), Work("h.qmgr"), Work("take.mid")});
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(Text(wGrammar), "-ho.t\rS --> a b\r");
  EXPECT_NE(Text(wTrace).find("QM2 can't open several files of the same type. ‘h.qmgr’ was ignored…"), std::string::npos)
      << Text(wTrace);
  EXPECT_NE(Text(wTrace).find("QM2 can't open file ‘take.mid’ from the Finder…"), std::string::npos) << Text(wTrace);
  EXPECT_EQ(Nw, wTrace);
}

TEST_F(StartUpTest, APlainLaunchOffersTheStartUpChoice) {
  Post("oapp");
  responder.Expect(plat::PromptKind::Alert, "What would you like to do?", Choose(3));   // "New data"
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(ReceivedOpenAppEvent, 1);
  EXPECT_EQ(LastEditWindow, wData);
  EXPECT_EQ(Nw, wControlPannel);
  EXPECT_EQ(Text(wMessage), "Type ‘\uF8FF-?’ and select button, word or menu item for help");
  // The licence is shown in the Notice window.
  Restart();
  Put("app/License.txt", "Free to use.\n");
  Post("oapp");
  responder.Expect(plat::PromptKind::Alert, "What would you like to do?", Choose(24));
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(Text(wNotice), "Free to use.\r");
  // Quitting at once from the choice skips the session.
  Restart();
  Post("oapp");
  responder.Expect(plat::PromptKind::Alert, "What would you like to do?", Choose(12));
  EXPECT_EQ(StartUp(), ABORT);
}

TEST_F(StartUpTest, APlainLaunchRunsTheStartUpScript) {
  // From the application's folder: it runs, and no choice is offered.
  Put("app/+sc.startup", kHeader + "// nothing to do\r");
  Post("oapp");
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(ScriptExecOn, 0);
  // The preferences folder comes first; a script that quits ends the session.
  Restart();
  Put("config/Quelmor/+sc.startup", kHeader + "Quit\r");
  Post("oapp");
  EXPECT_EQ(StartUp(), QUIT);
  // A line that fails ends the script, which counts as run.
  Restart();
  Put("config/Quelmor/+sc.startup", kHeader + "nonsense\rQuit\r");
  Post("oapp");
  EXPECT_EQ(StartUp(), OK);
  EXPECT_NE(Text(wTrace).find(">>> Script aborted on: nonsense\r\rInterrupted script ‘+sc.startup’"), std::string::npos)
      << Text(wTrace);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{MR("script ‘+sc.startup’, line 3: ‘nonsense’: no script "
                                                         "instruction or menu command begins it")});
  // A file whose first line is not a version header runs nothing, and is told.
  Restart();
  Put("config/Quelmor/+sc.startup", "Quit\r");
  Post("oapp");
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{MR("‘+sc.startup’ is not a script file: its first line is not "
                                                         "“// Quelmor version …”")});
}

TEST_F(StartUpTest, TheStartUpFilesAreRead) {
  // Said in the Message window since the last start-up (then the driver's lines follow).
  const auto told = [](const std::string& line) {
    bool found = false;
    for (int i = 0; i < kMessageHistory; ++i)
      found = found || ((*p_MessageMem)[i] != nullptr && U8(*(*p_MessageMem)[i]) == line);
    return found;
  };
  // None there: the Message window says so, nobody is asked.
  EXPECT_EQ(StartUp(), OK);
  EXPECT_TRUE(told("Can't find ‘-se.startup’ setting file..."));
  // The driver started after the settings were read, on the test's virtual back end.
  EXPECT_EQ(U8(MidiStartupMessages().front()), "Signed into CoreMIDI.");
  EXPECT_EQ(Text(wMessage), "No MIDI sources present.");
  // Saved as the start-up settings (into the preferences folder), then read at start.
  Quantization = 70;
  responder.ExpectQuestion("Save current settings as startup", 1);
  plat::PostMenuChoice(129, 15);
  EXPECT_EQ(MainEvent(), OK);
  EXPECT_TRUE(std::filesystem::exists(sandbox + "/config/Quelmor/-se.startup"));
  Restart();
  EXPECT_EQ(Quantization, 10);
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(Quantization, 70);
  // Start-up files that don't read: an alert for the settings, a message for the
  // driver's; start-up goes on with the documents.
  Restart();
  Put("config/Quelmor/-se.startup", "// Quelmor version QM2.9.8\r");
  Put("app/-md.startup", "// Quelmor version QM2.9.8\r");
  responder.ExpectAlert("Error reading ‘-se.startup’ settings file…");
  PutProject();
  Post("odoc", {Work("g.qmgr")});
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(Quantization, 10);
  EXPECT_EQ(Text(wAlphabet), "a b\r");
  EXPECT_TRUE(told("Error reading '-md.startup' file."));
  // A folder of that name is no settings document.
  Restart();
  std::filesystem::remove(sandbox + "/config/Quelmor/-se.startup");
  std::filesystem::remove(sandbox + "/app/-md.startup");
  std::filesystem::create_directory(sandbox + "/app/-se.startup");
  ShowMessage(0, wMessage, "");
  for (int i = 0; i < kMessageHistory; ++i) ShowMessage(1, wMessage, "");
  EXPECT_EQ(StartUp(), OK);
  EXPECT_TRUE(told("Can't find ‘-se.startup’ setting file..."));
}

TEST_F(StartUpTest, TheFirstEvents) {
  // Before the documents' event, keys and clicks are dropped; after it everything is.
  PutProject();
  plat::PostKey('x');
  plat::PostMouseDown(plat::Point{5, 5});
  Post("odoc", {Work("g.qmgr")});
  plat::PostMenuChoice(132, 2);
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(plat::PendingEventCount(), 0u);
  EXPECT_EQ(Text(wData), "");
  // A command key is done before the loop starts.
  Restart();
  TEH[wAlphabet]->SetText("a\r");
  TEH[wGrammar]->SetText(MR("S --> a a\r"));
  plat::PostKey('r', plat::cmdKey);
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(Text(wData), "a a\r");
  // A quit ends the session before it starts.
  Restart();
  Post("quit");
  EXPECT_EQ(StartUp(), QUIT);
  EXPECT_EQ(EventState, QUIT);
}

TEST_F(StartUpTest, AScriptAmongTheDocumentsRuns) {
  PutProject();
  Put("work/+sc.run", kHeader + "Produce items\r");
  Post("odoc", {Work("g.qmgr"), Work("+sc.run")});
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(LoadedScript, 1);
  EXPECT_EQ(Text(wData), "a b\r");
  EXPECT_EQ(ScriptExecOn, 0);
  // A script that quits ends the session.
  Restart();
  Put("work/+sc.run", kHeader + "Quit\r");
  Post("odoc", {Work("+sc.run")});
  EXPECT_EQ(StartUp(), QUIT);
}

TEST_F(StartUpTest, TheSessionEndsWithTheShutDownScript) {
  Put("config/Quelmor/+sc.shutdown", kHeader + "Produce items\r");
  TEH[wAlphabet]->SetText("a\r");
  TEH[wGrammar]->SetText(MR("S --> a\r"));
  // Not while a script runs.
  ScriptExecOn = 1;
  EXPECT_EQ(QuitSession(), OK);
  EXPECT_EQ(Text(wData), "");
  ScriptExecOn = 0;
  EventState = QUIT;
  EXPECT_EQ(QuitSession(), OK);
  EXPECT_EQ(Text(wData), "a\r");
  EXPECT_EQ(Shutdown(), OK);
}

TEST_F(StartUpTest, TheDocumentsLeftChanged) {
  EXPECT_TRUE(ChangedDocuments().empty());
  // A changed window without a file is no document; a changed document is.
  Dirty[wData] = 1;
  EXPECT_TRUE(ChangedDocuments().empty());
  std::snprintf(FileName[wData], sizeof FileName[wData], "%s", "d.qmda");
  std::snprintf(FileName[wGrammar], sizeof FileName[wGrammar], "%s", "g.qmgr");
  EXPECT_EQ(ChangedDocuments(), std::vector<int>{wData});
  Dirty[wGrammar] = 1;
  EXPECT_EQ(ChangedDocuments(), (std::vector<int>{wGrammar, wData}));
}

TEST_F(StartUpTest, StartUpStopsWithoutItsResourcesOrOnAnOldClock) {
  // A clock before 1984: the user decides.
  const plat::DateTime old{1983, 5, 1, 12, 0, 0, 0};
  plat::SetFixedDateTime(&old);
  responder.ExpectQuestion("This isn't 1984 anymore!!", 2);   // No
  EXPECT_EQ(Inits(), ABORT);
  responder.ExpectQuestion("This isn't 1984 anymore!!", 1);   // Yes
  EXPECT_EQ(Inits(), OK);
  plat::SetFixedDateTime(nullptr);
  // The first menu missing: the resource file can't be read.
  plat::RemoveResource("menu", 128);
  responder.ExpectAlert("Can't open resource file!");
  EXPECT_EQ(Inits(), ABORT);
  plat::ResetResources();
  Restart();
}

TEST_F(StartUpTest, AStartUpScriptThatCantBeReadIsTold) {
  // A pipe of that name is there, but no script file can be read from it.
  ASSERT_EQ(::mkfifo((sandbox + "/app/+sc.startup").c_str(), 0600), 0);
  Post("oapp");
  responder.ExpectAlert("Can't read ‘+sc.startup’…");
  responder.Expect(plat::PromptKind::Alert, "What would you like to do?", Choose(4));   // "New grammar"
  EXPECT_EQ(StartUp(), OK);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{MR("Can't read ‘+sc.startup’…")});
  EXPECT_EQ(Nw, wControlPannel);
  EXPECT_EQ(LastEditWindow, wGrammar);
}

}  // namespace
