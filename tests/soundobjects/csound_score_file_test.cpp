// The life of the Csound score file: its name, its header, kept open across
// performances, closed with its trailer.

#include <filesystem>
#include <string>
#include <vector>

#include "core/dialog_items.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tests/soundobjects/csound_fixture.h"
#include "timing/score_sections.h"

namespace {

namespace fs = std::filesystem;

class CsoundScoreFile : public CsoundTest {
 protected:
  // The names in the work folder, temporary files included.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sandbox + "/work")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Field3() const {
    const plat::DialogItem* it = plat::DialogItemAt(FileSavePreferencesPtr, 3);
    return it != nullptr ? U8(it->text) : "<none>";
  }
  // The name the save dialog proposed last.
  std::string Proposed() const {
    for (auto p = responder.Seen().rbegin(); p != responder.Seen().rend(); ++p)
      if (p->kind == plat::PromptKind::SaveFile) return U8(p->initialText);
    return "<no save dialog>";
  }
  void Cancel() {
    plat::Reply r;
    r.cancelled = true;
    responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  }
  void Question(int item, const std::string& name = "out.sco") {
    responder.ExpectQuestion("Current Csound score file is ‘" + name + "’. Change it", item);
  }
};

TEST_F(CsoundScoreFile, TheNameTheSaveDialogProposes) {
  const struct {
    const char* grammar;   // the grammar's file name, or ""
    const char* proposed;
  } kCases[] = {
      {"-gr.Etude", "Etude.sco"},
      {"Etude.qmgr", "Etude.sco"},
      {"abcdefghijklmnopqrstuvwxyzABCD", "abcdefghijklmnopqrstuvwxyzA.sco"},   // 30 cut to 27
      {"", "untitled.sco"},
  };
  for (const auto& k : kCases) {
    std::snprintf(FileName[wGrammar], kFileNameSize, "%s", k.grammar);
    Cancel();
    EXPECT_EQ(MakeCsFile(nullptr), NO);
    EXPECT_EQ(Proposed(), k.proposed) << k.grammar;
  }
  Cancel();
  EXPECT_EQ(MakeCsFile("given.sco"), NO);
  EXPECT_EQ(Proposed(), "given.sco");
  // Cancelled: no file, no score.
  EXPECT_EQ(CsScoreOpened, 0);
  EXPECT_TRUE(Files().empty());
}

TEST_F(CsoundScoreFile, MadeShownAndClosed) {
  TEH[wCsoundTables]->SetText("f1 0 4096 10 1\r");
  OpenScore();
  EXPECT_EQ(CsScoreOpened, 1);
  EXPECT_STREQ(CsFileName, "out.sco");
  EXPECT_EQ(Field3(), "out.sco");
  EXPECT_EQ(U8(WindowText(wMessage)), "");
  // Nothing is under the user's name before the score is complete.
  EXPECT_FALSE(fs::exists(ScorePath()));
  CloseCsScore();
  EXPECT_EQ(Slurp(ScorePath()), CR({"; Csound score", "f1 0 4096 10 1", "", "e", kTrailer}));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.sco"});
  EXPECT_EQ(CsScoreOpened, 0);
  EXPECT_STREQ(CsFileName, "");
  EXPECT_EQ(Field3(), "");
  EXPECT_EQ(U8(WindowText(wMessage)), "Closed Csound score file ‘out.sco’");
  // Closing a score that is not open does nothing.
  EXPECT_EQ(CloseCsScore(), OK);
  EXPECT_EQ(Files(), std::vector<std::string>{"out.sco"});
}

TEST_F(CsoundScoreFile, KeptAcrossPerformancesAsTheSaveModeSays) {
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  const auto perform = [&](int32_t at) {
    ASSERT_EQ(WriteCsoundTempo(), OK);
    ASSERT_EQ(Note(perf, 60, at, at + 100), OK);
  };
  // Mode 1 (the default) asks: No keeps writing, Cancel stops, Yes begins a new score.
  ASSERT_EQ(CompileRegressions(), OK);
  AnswerSaveDialog();
  ASSERT_EQ(PrepareCsFile(), OK);
  perform(0);
  Question(1);   // No
  ASSERT_EQ(PrepareCsFile(), OK);
  perform(1000);
  Question(3);   // Cancel
  EXPECT_EQ(PrepareCsFile(), ABORT);
  Question(2);   // Yes
  AnswerSaveDialog("second.sco");
  ASSERT_EQ(PrepareCsFile(), OK);
  EXPECT_EQ(Slurp(ScorePath()),
            CR({"; Csound score", "", "t 0.000 60.000",
                "i1 0.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4", "t 0.000 60.000",
                "i1 1.000 0.100 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4", "e", kTrailer}));
  // Mode 0 keeps writing without asking; mode 2 always begins a new score.
  FileSaveMode = 0;
  ASSERT_EQ(PrepareCsFile(), OK);
  EXPECT_STREQ(CsFileName, "second.sco");
  FileSaveMode = 2;
  AnswerSaveDialog("third.sco");
  ASSERT_EQ(PrepareCsFile(), OK);
  EXPECT_STREQ(CsFileName, "third.sco");
  CloseCsScore();
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.sco", "second.sco", "third.sco"}));
}

TEST_F(CsoundScoreFile, ANameTypedInThePreferencesDialog) {
  // A new name makes its score when the next performance prepares one.
  ASSERT_NE(FileSavePreferencesPtr, nullptr);
  ASSERT_EQ(SetField(FileSavePreferencesPtr, -1, 3, "typed.sco"), OK);
  AnswerSaveDialog("typed.sco");
  Question(1, "typed.sco");
  EXPECT_EQ(PrepareCsFile(), OK);
  EXPECT_EQ(Proposed(), "typed.sco");
  EXPECT_STREQ(CsFileName, "typed.sco");
  // The same name again is no change; a name of 32 characters or more is refused.
  EXPECT_EQ(GetCsoundScoreName(), 1);
  ASSERT_EQ(SetField(FileSavePreferencesPtr, -1, 3, "abcdefghijklmnopqrstuvwxyz012345.sco"), OK);
  responder.ExpectAlert("File name is too long. Truncating to ‘abcdefghijklmnopqrstuvwxyz0123…’");
  EXPECT_EQ(GetCsoundScoreName(), 0);
  EXPECT_EQ(CsScoreOpened, 1);
  // A name under which no score was made stops the performance.
  ASSERT_EQ(SetField(FileSavePreferencesPtr, -1, 3, "other.sco"), OK);
  Cancel();
  EXPECT_EQ(GetCsoundScoreName(), 0);
  EXPECT_EQ(CsScoreOpened, 0);
  EXPECT_TRUE(fs::exists(ScorePath("typed.sco")));
}

TEST_F(CsoundScoreFile, AFailedWriteLeavesTheUsersFileAsItWas) {
  std::ofstream(ScorePath(), std::ios::binary) << "the user's own score\n";
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  OpenScore();
  ASSERT_EQ(Note(perf, 60, 0, 100), OK);
  plat::FailWritesAfter(0);
  EXPECT_EQ(Note(perf, 62, 100, 200), ABORT);
  plat::FailWritesAfter(-1);
  responder.ExpectAlert("Error saving ‘out.sco’");
  EXPECT_EQ(CloseCsScore(), OK);
  EXPECT_EQ(Slurp(ScorePath()), "the user's own score\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.sco"});
  EXPECT_EQ(CsScoreOpened, 0);
}

TEST_F(CsoundScoreFile, AScoreClosedBehindOurBackIsToldAndBegunAgain) {
  OpenScore();
  plat::FSClose(CsRefNum);   // as another application would
  responder.ExpectAlert("Couldn't write to file ‘out.sco’. May be it has been closed by another application");
  responder.ExpectAlert("Error saving ‘out.sco’");
  AnswerSaveDialog("again.sco");
  EXPECT_EQ(WriteCsoundTempo(), OK);
  CloseCsScore();
  EXPECT_EQ(Slurp(ScorePath("again.sco")), CR({"; Csound score", "", "t 0.000 60.000", "e", kTrailer}));
  // When the new score can't be written either, the performance stops.
  OpenScore("third.sco");
  plat::FailWritesAfter(0);
  responder.ExpectAlert("Couldn't write to file ‘third.sco’. May be it has been closed by another application");
  responder.ExpectAlert("Error saving ‘third.sco’");
  AnswerSaveDialog("fourth.sco");
  responder.ExpectAlert("Can't write to Csound score file. Unknown error");
  EXPECT_EQ(WriteCsoundTempo(), ABORT);
  plat::FailWritesAfter(-1);
  EXPECT_FALSE(fs::exists(ScorePath("third.sco")));
  EXPECT_FALSE(fs::exists(ScorePath("fourth.sco")));
}

TEST_F(CsoundScoreFile, AScoreThatCantBeMadeIsTold) {
  plat::FailWritesAfter(0);
  AnswerSaveDialog();
  responder.ExpectAlert("Can't write to Csound score file. Unknown error");
  EXPECT_EQ(MakeCsFile(nullptr), ABORT);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(CsScoreOpened, 0);
  EXPECT_TRUE(Files().empty());
}

TEST_F(CsoundScoreFile, WhileConvertingStatementsGoToThePrototypesScorePage) {
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  ConvertMIDItoCsound = 1;
  ASSERT_EQ(CompileRegressions(), OK);
  EXPECT_EQ(WriteCsoundTempo(), OK);
  EXPECT_EQ(Note(perf, 60, 0, 250), OK);
  EXPECT_EQ(EndCsoundScoreSection(), OK);
  ConvertMIDItoCsound = 0;
  EXPECT_EQ(U8(WindowText(wPrototypes7)),
            "t 0.000 60.000\ri1 0.000 0.250 8.00 90.000 90.000 0.000 0.000 0.000 0.000 ; C4\re\r");
  EXPECT_TRUE(Files().empty());
}

}  // namespace
