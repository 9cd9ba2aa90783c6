// Start-up made again in the same process (RestartSession, each input of a fuzz
// harness): the tables it keeps for the process are found again, and a project run
// after another one ends exactly as it ends after a fresh start.

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/open_documents.h"
#include "app/startup.h"
#include "core/document_header.h"
#include "core/document_windows.h"
#include "core/html.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/string_lists.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"
#include "platform/windows.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"
#include "soundobjects/prototype_store.h"
#include "tests/support/qm_test.h"
#include "tests/support/window_fingerprint.h"

namespace {

// A project: documents of the seeds opened, then menu commands run.
struct Project {
  const char* name;
  std::vector<std::string> documents;   // under fuzz/seeds
  std::vector<const char*> commands;
};

const Project kProjects[] = {
    {"a grammar produced and played", {"notes_channels.qmgr"}, {"Produce items", "Play selection"}},
    {"a data document played", {"play_poly.qmda"}, {"Select all", "Play selection"}},
    {"polymetry and ties produced", {"notes_poly_ties.qmgr"}, {"Produce items", "Play selection"}},
    {"a grammar compiled and a script opened", {"masters_contexts_compiles.qmgr", "script_lines.sc"}, {"Compile"}},
};

// The string lists and the HTML tables that start-up keeps, as text: a name list
// with its numbers, the entity names with their characters.
std::string KeptLists() {
  std::string text;
  auto list = [&text](const char* what, CStringTable names, Hdl<int32_t> index, Hdl<int32_t> nargs, int count) {
    text += std::string(what) + " " + std::to_string(count) + ":";
    for (int i = 0; i < count; ++i) {
      text += " ";
      if (index != nullptr) text += std::to_string((*index)[i]) + "/";
      if (nargs != nullptr) text += std::to_string((*nargs)[i]) + "/";
      text += *(*names)[i];
    }
    text += "\n";
  };
  list("procedures", p_GramProcedure, p_ProcNdx, p_ProcNArg, MaxProc);
  list("controls", p_PerformanceControl, p_PerfCtrlNdx, p_PerfCtrlNArg, MaxPerformanceControl);
  list("patches", p_GeneralMIDIpatch, p_GeneralMIDIpatchNdx, nullptr, MaxGeneralMIDIpatch);
  list("entities", p_Diacritical, nullptr, nullptr, kHTMLentityCount);
  text.append(*p_HTMLdiacritical, kHTMLentityCount);
  text.append(*p_HTMLchar1, kHTMLentityCount);
  text.append(*p_HTMLchar2, 256);
  return text;
}

class SessionRestart : public QmTest {
 protected:
  // Every prompt takes its default without a word, as in a fuzz harness.
  void SetUp() override {
    QmTest::SetUp();
    plat::SetResponder(&batch_);
  }
  void TearDown() override {
    plat::vmidi::Reset();   // the tests after these find no endpoint of theirs
    QmTest::TearDown();
  }

  // A fresh start: what RestartSession does, with the memory layer emptied whole,
  // the kept tables too.
  static void FreshStart() {
    plat::UseVirtualClock();
    plat::CloseAllFiles();
    plat::ReleaseAllBlocks();
    plat::FlushEvents(plat::everyEvent);
    plat::SetButtonDown(false);
    ASSERT_EQ(Inits(), OK);
  }
  // What the project leaves: every window's text, the MIDI messages sent, the
  // memory it holds, the run state, and the window model: every window, dialog,
  // item, control and menu as the restart remade it.
  std::string Run(const Project& p) {
    InitOn = 0;
    plat::vmidi::Reset();
    plat::vmidi::AddDestination("Quelmor MIDI log");
    InitCoreMidiDriver();
    SetDriver();
    std::vector<plat::FSSpec> files;
    for (const std::string& d : p.documents) {
      plat::FSSpec spec;
      if (plat::MakeSpecFromPath(std::string(QM_SOURCE_DIR) + "/fuzz/seeds/" + d, &spec) == 0) files.push_back(spec);
    }
    EXPECT_EQ(files.size(), p.documents.size()) << p.name;
    OpenDocuments(files);
    for (const char* command : p.commands) {
      const int32_t choice = MenuChoiceOf(command);
      EXPECT_TRUE(HasCommand(choice)) << command;
      DoCommand(Nw, choice);
    }
    std::string state;
    for (int w = 0; w < WMAX; ++w) state += "window " + std::to_string(w) + ": " + WindowText(w) + "\n";
    for (const plat::vmidi::SentMessage& m : plat::vmidi::Sent()) {
      state += std::to_string(m.timeStamp) + ":";
      for (uint8_t b : m.bytes) state += " " + std::to_string(b);
      state += "\n";
    }
    state += KeptLists();
    state += "messages " + std::to_string(Jmessage) + ":";
    for (int i = 0; i < kMessageHistory; ++i) state += std::string(" ") + *(*p_MessageMem)[i];
    state += "\ndates:";
    for (int w = 0; w < WMAX; ++w) state += std::string(" ") + *(*p_FileInfo)[w];
    state += "\n";
    state += "memory " + std::to_string(MemoryUsed) + " " + std::to_string(plat::HeapBytesInUse()) + " blocks " +
             std::to_string(plat::LiveBlockCount()) + " front " + std::to_string(Nw) + "\n";
    return state + WindowModelFingerprint();
  }

 private:
  std::ostream quiet_{nullptr};
  plat::BatchResponder batch_{&quiet_};
};

TEST_F(SessionRestart, FindsTheTablesItKeeps) {
  const CStringTable names = p_NoteName[ENGLISH];
  const Hdl<ScriptInstruction> script = h_Script;
  const std::string phrase = FirstPhrase(kGlossaryDefinitionInstruction);
  const CStringTable procedures = p_GramProcedure;
  const CStringTable entities = p_Diacritical;
  const CStringTable history = p_MessageMem;
  const CStringTable dates = p_FileInfo;
  const Hdl<int8_t> types = p_Type;
  const CStringTable arguments = ScriptLine.argtext;
  CStringHandle& argument = (*ScriptLine.argtext)[0];
  ASSERT_EQ(MySetHandleSize(reinterpret_cast<Handle*>(&argument), 2 * kScriptArgTextSize), OK);
  std::strcpy(*argument, "an argument");
  (*ScriptLine.argint)[0] = 7;
  // Grown by the project: the prototypes' arrays and a date text.
  ASSERT_EQ(ResizeObjectSpace(YES, 40, 0), OK);
  ASSERT_EQ(MystrcpyStringToHandle(&(*p_FileInfo)[wGrammar], std::string(3 * kFileInfoSize, 'd').c_str()), OK);
  // A message that grows its history entry past its first size.
  ShowMessage(1, wMessage, std::string(2 * kMessageSize, 'x').c_str());
  const std::string lists = KeptLists();
  const uint64_t generation = plat::KeptBlocksGeneration();
  ASSERT_EQ(RestartSession(), OK);
  EXPECT_EQ(plat::KeptBlocksGeneration(), generation);
  EXPECT_EQ(p_NoteName[ENGLISH], names);
  EXPECT_EQ(h_Script, script);
  EXPECT_EQ(p_GramProcedure, procedures);
  EXPECT_EQ(p_Diacritical, entities);
  // The message history is found again, empty, every entry of its first size.
  EXPECT_EQ(p_MessageMem, history);
  EXPECT_EQ(Jmessage, 0);
  EXPECT_EQ(p_FileInfo, dates);
  EXPECT_STREQ(*(*p_FileInfo)[wGrammar], "");
  EXPECT_EQ(MyGetHandleSize(reinterpret_cast<Handle>((*p_FileInfo)[wGrammar])), kFileInfoSize);
  EXPECT_EQ(p_Type, types);
  EXPECT_EQ(HandleCount(p_Type), kBuiltInSlots);
  EXPECT_EQ(ScriptLine.argtext, arguments);
  EXPECT_STREQ(*(*ScriptLine.argtext)[0], "");
  EXPECT_EQ(MyGetHandleSize(reinterpret_cast<Handle>((*ScriptLine.argtext)[0])), kScriptArgTextSize);
  EXPECT_EQ((*ScriptLine.argint)[0], 0);
  for (int i = 0; i < kMessageHistory; ++i) {
    EXPECT_STREQ(*(*p_MessageMem)[i], "") << i;
    EXPECT_EQ(MyGetHandleSize(reinterpret_cast<Handle>((*p_MessageMem)[i])), kMessageSize) << i;
  }
  EXPECT_EQ(KeptLists(), lists);
  EXPECT_STREQ(*(*p_NoteName[ENGLISH])[60], "C4");
  EXPECT_EQ(FirstPhrase(kGlossaryDefinitionInstruction), phrase);
  // A fresh memory layer has none of them: they are made again.
  FreshStart();
  EXPECT_NE(plat::KeptBlocksGeneration(), generation);
  EXPECT_STREQ(*(*p_NoteName[ENGLISH])[60], "C4");
  EXPECT_EQ(KeptLists(), lists);
}

// What a fuzz harness's input leaves: nothing but the kept tables.
TEST_F(SessionRestart, EndingAProjectLeavesOnlyTheKeptTables) {
  FreshStart();
  Run(kProjects[0]);
  EXPECT_GT(LinkedNamesKept(), 0);   // the grammar's header lines were read
  EndSession();
  // Nothing read from the project's texts outlives it.
  EXPECT_EQ(LinkedNamesKept(), 0);
  EXPECT_TRUE(plat::WindowList().empty());
  EXPECT_TRUE(plat::MenuBar().empty());
  for (int w = 0; w < WMAX; ++w) EXPECT_EQ(TEH[w], nullptr) << w;
  const long kept = plat::LiveBlockCount();
  plat::ReleaseSessionBlocks();
  EXPECT_EQ(plat::LiveBlockCount(), kept);
  EXPECT_STREQ(*(*p_NoteName[ENGLISH])[60], "C4");
  ASSERT_EQ(RestartSession(), OK);
  EXPECT_FALSE(plat::WindowList().empty());
}

TEST_F(SessionRestart, AProjectAfterAnotherEndsAsAfterAFreshStart) {
  for (const Project& b : kProjects) {
    FreshStart();
    const std::string started = WindowModelFingerprint();
    const std::string alone = Run(b);
    for (const Project& a : kProjects) {
      FreshStart();
      Run(a);
      plat::UseVirtualClock();   // as each input of a fuzz harness begins
      ASSERT_EQ(RestartSession(), OK);
      EXPECT_EQ(WindowModelFingerprint(), started) << "restarted after " << a.name;
      EXPECT_EQ(Run(b), alone) << b.name << ", after " << a.name;
    }
  }
}

}  // namespace
