// Open file, Revert to saved and the document state they leave: what a window holds,
// which file it stands for, and what the next Save writes.

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/file_commands.h"
#include "app/open_file_command.h"
#include "app/prototype_commands.h"
#include "app/window_activation.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "platform/dialogs.h"
#include "soundobjects/prototype_store.h"
#include "tests/core/document_fixture.h"

namespace {

class DocumentCommands : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    TakeFailures();
  }
  static std::string Text(int w) { return U8(WindowText(w)); }
  plat::Reply File(const std::string& name) const {
    plat::Reply r;
    r.path = At(name);
    return r;
  }
  // The document name opened into the Data window as the open command leaves it.
  void OpenData(const std::string& name) {
    QMActivateWindow(-10, wData);
    responder.Expect(plat::PromptKind::OpenFile, "", File(name));
    ASSERT_EQ(mOpenFile(wData), OK);
  }
};

TEST_F(DocumentCommands, AppendingKeepsTheWindowsOwnDocument) {
  Put("own.qmda", Header("Data", "own.qmda") + "a b\r");
  Put("more.qmda", Header("Data", "more.qmda") + "c d\r");
  OpenData("own.qmda");
  EXPECT_EQ(Text(wData), "a b\r");
  EXPECT_EQ(FileName[wData], std::string("own.qmda"));
  EXPECT_EQ(Created[wData], 1);
  // Appended, the file's header goes and the window still stands for its own file.
  QMActivateWindow(-10, wData);
  responder.ExpectQuestion("Clear ‘Data’ window", 2);
  responder.Expect(plat::PromptKind::OpenFile, "", File("more.qmda"));
  EXPECT_EQ(mOpenFile(wData), OK);
  EXPECT_EQ(Text(wData), "a b\rc d\r");
  EXPECT_EQ(FileName[wData], std::string("own.qmda"));
  EXPECT_EQ(Dirty[wData], 1);
  EXPECT_EQ(app::mSaveFile(wData), OK);
  EXPECT_EQ(Slurp("own.qmda"), Header("Data", "own.qmda") + "a b\rc d\r");
  EXPECT_EQ(Slurp("more.qmda"), Header("Data", "more.qmda") + "c d\r");

  // Appended to a text of no file, Save asks for a name.
  ASSERT_EQ(ClearWindow(0, wData), OK);
  ForgetFileName(wData);
  SetText(wData, "x\r");
  QMActivateWindow(-10, wData);
  responder.ExpectQuestion("Clear ‘Data’ window", 2);
  responder.Expect(plat::PromptKind::OpenFile, "", File("more.qmda"));
  EXPECT_EQ(mOpenFile(wData), OK);
  EXPECT_EQ(FileName[wData][0], '\0');
  EXPECT_EQ(Created[wData], 0);
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::SaveFile, "", cancel);
  EXPECT_EQ(app::mSaveFile(wData), NO);
  EXPECT_EQ(Slurp("more.qmda"), Header("Data", "more.qmda") + "c d\r");
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(DocumentCommands, AFileOfAnotherKindIsSavedUnderANameChosen) {
  Put("-gr.g", "S --> a\r");
  QMActivateWindow(-10, wData);
  responder.Expect(plat::PromptKind::OpenFile, "", File("-gr.g"));
  responder.ExpectQuestion("QM2 is not sure that ‘-gr.g’ is a(n) data file. Do you want to load it anyway", 2);
  EXPECT_EQ(mOpenFile(wData), OK);
  EXPECT_EQ(Text(wData), "S --> a\r");
  EXPECT_EQ(Weird[wData], 1);
  // Save does not write the grammar's file as data: it asks where.
  plat::Reply named;
  named.path = At("g.qmda");
  responder.Expect(plat::PromptKind::SaveFile, "", named);
  EXPECT_EQ(app::mSaveFile(wData), OK);
  EXPECT_EQ(Slurp("-gr.g"), "S --> a\r");
  EXPECT_EQ(Slurp("g.qmda"), Header("Data", "g.qmda") + "S --> a\r");
  EXPECT_EQ(FileName[wData], std::string("g.qmda"));
  EXPECT_EQ(Weird[wData], 0);
  // Refused, nothing is read.
  SetText(wData, "");
  responder.Expect(plat::PromptKind::OpenFile, "", File("-gr.g"));
  responder.ExpectQuestion("QM2 is not sure that ‘-gr.g’ is a(n) data file", 1);
  EXPECT_EQ(mOpenFile(wData), ABORT);
  EXPECT_EQ(Text(wData), "");
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{MR("‘-gr.g’ was not opened: QM2 is not sure that it is a(n) data file")});
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(DocumentCommands, RevertReadsTheFileBeforeItReplacesTheText) {
  Put("r.qmda", Header("Data", "r.qmda") + "saved\r");
  OpenData("r.qmda");
  SetText(wData, "changed\r");
  UpdateDirty(1, wData);
  // The file went: the text and its changes stay, and the command fails with the reason.
  std::filesystem::remove(At("r.qmda"));
  std::filesystem::create_directory(At("r.qmda"));
  responder.ExpectQuestion("Revert to last saved version\rof r.qmda", 2);
  EXPECT_EQ(mRevert(wData), NO);
  EXPECT_EQ(Text(wData), "changed\r");
  EXPECT_EQ(Dirty[wData], 1);
  const auto failures = TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("Can't revert to " + At("r.qmda") + ": ", 0), 0u) << failures[0];
  // Back again, it replaces the text, which is then as saved.
  std::filesystem::remove(At("r.qmda"));
  Put("r.qmda", Header("Data", "r.qmda") + "saved\r");
  responder.ExpectQuestion("Revert to last saved version\rof r.qmda", 2);
  EXPECT_EQ(mRevert(wData), OK);
  EXPECT_EQ(Text(wData), "saved\r");
  EXPECT_EQ(Dirty[wData], 0);
  // Declined, nothing changes.
  SetText(wData, "again\r");
  responder.ExpectQuestion("Revert to last saved version\rof r.qmda", 1);
  EXPECT_EQ(mRevert(wData), NO);
  EXPECT_EQ(Text(wData), "again\r");
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(DocumentCommands, AWindowWithoutADocumentOpensIntoTheLastEditedText) {
  Put("g.qmda", "a\r");
  SetText(wScrap, "");
  QMActivateWindow(-10, wScrap);
  QMActivateWindow(-10, wControlPannel);
  EXPECT_EQ(LastEditWindow, wScrap);
  responder.Expect(plat::PromptKind::OpenFile, "", File("g.qmda"));
  EXPECT_EQ(mOpenFile(wControlPannel), OK);
  EXPECT_EQ(Text(wScrap), "a\r");
  EXPECT_EQ(Nw, wScrap);
  EXPECT_TRUE(responder.Problems().empty());
}

TEST_F(DocumentCommands, TheDefaultPrototypesOfAnAlphabet) {
  SetText(wAlphabet, "a b c\r");
  SetText(wGrammar, "S --> a b c\r");
  responder.ExpectQuestion("Load an existing ‘-mi’ sound-object prototype file", 1);
  EXPECT_EQ(mObjectPrototypes(wData), OK);
  EXPECT_EQ(Nw, wPrototypes);
  EXPECT_EQ(ObjectMode, 1);
  EXPECT_GE(PrototypeSlots(), Jvok);
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wPrototypes], 20), "100");
  EXPECT_TRUE(responder.Problems().empty());
}

}  // namespace
