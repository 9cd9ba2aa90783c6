/*
 * Drives document saving, opening, locating and copying against real files in a sandbox folder,
 * then compares the bytes, permissions and folder contents left there. A test queues the user's
 * answers on the responder, in the order the dialogs will come up, before it makes the call that
 * shows them. The window tables (Dirty, IsText, IsHTML, the temporary specs) are shared by
 * successive calls in a test, so many checks depend on the state an earlier save left. Failures
 * are provoked by a limit on written bytes, by file modes and by paths that lead nowhere.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document_io.h"
#include "core/document_saves.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

namespace fs = std::filesystem;

// Sorted because a directory iterator gives no fixed order. Comparing the whole list also catches
// a leftover temporary file, which a test for one name would miss.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The choice counts from 0 in the dialog's list of formats: 2 picks "QM2 text file" from the
// grammar's four. The path can also hold two paths joined by a line feed, to stand for a multiple
// selection.
plat::Reply Chosen(const std::string& path, int choice = 0) {
  plat::Reply r;
  r.path = path;
  r.choice = choice;
  return r;
}

plat::Reply Cancelled() {
  plat::Reply r;
  r.cancelled = true;
  return r;
}

// Works in the sandbox's "work" folder. The date is a literal in the expected headers, so the
// tests need the clock held at that minute.
class FileAccess : public FixedDateTest {
 protected:
  std::string work() const { return sandbox + "/work"; }
  std::string At(const std::string& name) const { return work() + "/" + name; }
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk when
  // the method returns.
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  // The result of FSMakeFSSpec is ignored on purpose: specs are also wanted for names that don't
  // exist yet, such as the target of a copy.
  plat::FSSpec Spec(const std::string& name) const {
    plat::FSSpec s;
    plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(work()), name.c_str(), &s);
    return s;
  }
  // Inserts at the selection and replaces nothing else: a test that wants fresh text in a used
  // window must select and delete the old one first. The changed flag is set by hand so that a
  // later check can tell whether a save cleared it.
  void SetText(int w, const std::string& text) {
    TextInsert(text.data(), static_cast<int32_t>(text.size()), TEH[w]);
    Dirty[w] = 1;
  }
  // The header as a plain-text save of window w under name writes it.
  static std::string Header(const char* window, const std::string& name) {
    // Two lines, each ended by a return. For the Grammar window and "-gr.song" they take 27 + 69 =
    // 96 bytes, a length the write limits in the failure tests depend on.
    return "// Quelmor version QM2.9.8\r// " + std::string(window) + " file saved as '" + name +
           "'. Date: Tue, Mar 5, 2024 -- 14:07\r";
  }
};

TEST_F(FileAccess, SaveDialogOffersTheGrammarFormats) {
  // The three returns at the end are saved as one: the file checked below ends in "S --> a b" and
  // a single return.
  SetText(wGrammar, "S --> a b\r\r\r");
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("song.qmgr"), 2));
  FileNameBuffer name = "";
  plat::FSSpec spec;
  ASSERT_EQ(SaveAs(name, &spec, wGrammar), OK);

  const plat::Prompt& dialog = responder.Seen().at(0);
  // The name passed in is empty, so the dialog proposes a default one with the grammar's
  // extension.
  EXPECT_EQ(dialog.initialText, "untitled.qmgr");
  EXPECT_EQ(dialog.choices, (std::vector<std::string>{"QM2 grammar", "QM2 grammar (HTML)", "QM2 text file",
                                                      "Standard HTML file"}));
  // The third format: a plain text file of file-type index 1.
  EXPECT_EQ(IsText[wGrammar], 1);
  EXPECT_EQ(IsHTML[wGrammar], 0);
  EXPECT_STREQ(name, "song.qmgr");
  EXPECT_STREQ(spec.name, "song.qmgr");
  EXPECT_EQ(Slurp(At("song.qmgr")), Header("Grammar", "song.qmgr") + "S --> a b\r");
  EXPECT_EQ(Dirty[wGrammar], 0);
  // A new file: nothing left beside it, no temporary entry for the window.
  EXPECT_EQ(Entries(work()), std::vector<std::string>{"song.qmgr"});
  EXPECT_STREQ((*p_TempFSspec)[wGrammar].name, "");

  // The HTML variant of the grammar's own format.
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("song.qmgr"), 1));
  // Answer 2 agrees to replace the file; answer 1 declines and brings the save dialog back, as a
  // later test shows.
  responder.ExpectQuestion("“song.qmgr” already exists. Do you want to replace it?", 2);
  ASSERT_EQ(SaveAs(name, &spec, wGrammar), OK);
  EXPECT_EQ(IsHTML[wGrammar], 1);
  EXPECT_EQ(IsText[wGrammar], 0);
  const std::string html = Slurp(At("song.qmgr"));
  // rfind with position 0 can match at the start alone, so this is a prefix test. Lines of the
  // HTML form end in CR LF, those of the plain form in a bare return.
  EXPECT_EQ(html.rfind("<HTML><HEAD><TITLE>song.qmgr</TITLE>\r\n", 0), 0u);
  EXPECT_NE(html.find("// Quelmor version QM2.9.8<BR>\r\n"), std::string::npos);
  EXPECT_NE(html.find("S --&gt; a b"), std::string::npos);
  const std::string end = "\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(html.substr(html.size() - end.size()), end);

  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Cancelled());
  EXPECT_EQ(SaveAs(name, &spec, wGrammar), NO);
  EXPECT_EQ(SaveAs(name, &spec, wGraphic), NO);   // not a text window
}

TEST_F(FileAccess, SafeSaveLeavesNoTemporaryFile) {
  Put("-da.piece", "old items\r");
  ::chmod(At("-da.piece").c_str(), 0640);
  SetText(wData, "a b c\r");
  FileNameBuffer name = "-da.piece";
  plat::FSSpec spec = Spec("-da.piece");
  ASSERT_EQ(SaveFile(name, &spec, wData), OK);
  EXPECT_EQ(Slurp(At("-da.piece")), Header("Data", "-da.piece") + "a b c\r");
  EXPECT_EQ(Entries(work()), std::vector<std::string>{"-da.piece"});
  // The mode 0640 given to the old document must still be there after the save: replacing the
  // contents may not widen or narrow who can read the file.
  EXPECT_EQ(fs::status(At("-da.piece")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Dirty[wData], 0);
  // The count is that of the window's text, "a b c" and its return, without the header lines added
  // to the file.
  EXPECT_EQ(U8(WindowText(wMessage)), "6 chars.");
  EXPECT_EQ(plat::OpenFileCount(), 0);

  // Saving over an existing file chosen in the save dialog.
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("-da.piece")));
  responder.ExpectQuestion("“-da.piece” already exists", 2);
  ASSERT_EQ(SaveAs(name, &spec, wData), OK);
  EXPECT_EQ(Entries(work()), std::vector<std::string>{"-da.piece"});
  EXPECT_STREQ((*p_TempFSspec)[wData].name, "");

  // A document that is gone can't be saved in place.
  fs::remove(At("-da.piece"));
  // Saving in place needs an existing document: it doesn't create one, and the folder stays empty
  // after the refusal.
  EXPECT_EQ(SaveFile(name, &spec, wData), NO);
  EXPECT_EQ(U8(WindowText(wMessage)), "Error opening ‘-da.piece’");
  EXPECT_TRUE(Entries(work()).empty());
}

TEST_F(FileAccess, FailedWriteLeavesTheOldFileIntact) {
  Put("-gr.song", "S --> old\r");
  SetText(wGrammar, "S --> new new new new new\r");
  FileNameBuffer name = "-gr.song";
  plat::FSSpec spec = Spec("-gr.song");
  // The header takes 96 bytes and the text 26, so a limit of 110 stops the save 14 bytes into the
  // text, when part of the document has already been written.
  plat::FailWritesAfter(110);   // after the header, within the text
  responder.ExpectAlert("Error saving ‘-gr.song’");
  EXPECT_EQ(SaveFile(name, &spec, wGrammar), NO);
  EXPECT_EQ(Slurp(At("-gr.song")), "S --> old\r");
  EXPECT_EQ(Entries(work()), std::vector<std::string>{"-gr.song"});
  // The flag must survive a failed save, or the user's changes would pass for saved ones.
  EXPECT_EQ(Dirty[wGrammar], 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "Disk full");
  EXPECT_STREQ((*p_TempFSspec)[wGrammar].name, "");

  // The same through the save dialog, replacing the file.
  plat::FailWritesAfter(5);
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("-gr.song")));
  responder.ExpectQuestion("“-gr.song” already exists", 2);
  responder.ExpectAlert("Error saving ‘-gr.song’");
  EXPECT_EQ(SaveAs(name, &spec, wGrammar), NO);
  EXPECT_EQ(Slurp(At("-gr.song")), "S --> old\r");
  EXPECT_EQ(Entries(work()), std::vector<std::string>{"-gr.song"});
  EXPECT_EQ(Dirty[wGrammar], 1);
  EXPECT_EQ(plat::OpenFileCount(), 0);

  // Lifts the limit. The same name and spec then save normally, which shows that the failures left
  // nothing behind to block a retry.
  plat::FailWritesAfter(-1);
  EXPECT_EQ(SaveFile(name, &spec, wGrammar), OK);
  EXPECT_EQ(Slurp(At("-gr.song")), Header("Grammar", "-gr.song") + "S --> new new new new new\r");
}

TEST_F(FileAccess, FailedSavesAreToldWithTheirReasons) {
  Put("-gr.song", "S --> old\r");
  SetText(wGrammar, "S --> new\r");
  FileNameBuffer name = "-gr.song";
  plat::FSSpec spec = Spec("-gr.song");
  // Messages about files in an existing folder give its resolved path, hence canonical here. The
  // message for the folder "nowhere" repeats the path as it was chosen, so that check uses At
  // instead.
  const std::string path = fs::canonical(work()).string();
  // Taking the list also empties it. This first call discards what was recorded earlier, so that
  // each later check sees the failures of its own save.
  TakeFailures();
  plat::FailWritesAfter(20);
  responder.ExpectAlert("Error saving ‘-gr.song’");
  EXPECT_EQ(SaveFile(name, &spec, wGrammar), NO);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Can't save " + path + "/-gr.song: No space left on device"});

  // A read-only document: refused, told, untouched.
  ::chmod(At("-gr.song").c_str(), 0444);
  EXPECT_EQ(SaveFile(name, &spec, wGrammar), NO);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Can't save " + path + "/-gr.song: Permission denied"});
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("-gr.song")));
  responder.ExpectQuestion("“-gr.song” already exists", 2);
  // Through the dialog the refusal also raises an alert, while the direct save above is checked by
  // its recorded failure alone.
  responder.ExpectAlert("Can't create file ‘-gr.song’");
  EXPECT_EQ(SaveAs(name, &spec, wGrammar), NO);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Can't save " + path + "/-gr.song: Permission denied"});
  EXPECT_EQ(Slurp(At("-gr.song")), "S --> old\r");
  ::chmod(At("-gr.song").c_str(), 0644);

  // A path the dialog can't save to.
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("nowhere/-gr.song")));
  EXPECT_EQ(SaveAs(name, &spec, wGrammar), NO);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Can't save " + At("nowhere/-gr.song") + ": No such file or directory"});

  // Declining to replace a file shows the dialog again; cancelling it is no failure.
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Chosen(At("-gr.song")));
  // The order of these expectations is the order of the prompts: dialog, refusal to replace,
  // dialog again.
  responder.ExpectQuestion("“-gr.song” already exists", 1);
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", Cancelled());
  EXPECT_EQ(SaveAs(name, &spec, wGrammar), NO);
  EXPECT_TRUE(TakeFailures().empty());
  EXPECT_EQ(Slurp(At("-gr.song")), "S --> old\r");
  EXPECT_EQ(Entries(work()), std::vector<std::string>{"-gr.song"});
}

TEST_F(FileAccess, LinkedAlphabetIsSavedOnlyByLeafNameAndOnlyThenClean) {
  Put("-gr.song", "");
  Put("-ho.set", "old alphabet\r");
  FileNameBuffer name = "-gr.song";
  plat::FSSpec spec = Spec("-gr.song");
  // The "-ho.set" line is what links the alphabet to the grammar: saving the grammar then offers
  // to save the Alphabet window under that name.
  SetText(wGrammar, "-ho.set\r\rS --> a\r");
  SetText(wAlphabet, "a b\r");

  // Declined: the alphabet's file stays and so does its changed flag.
  responder.ExpectQuestion("Also save alphabet", 2);
  ASSERT_EQ(SaveFile(name, &spec, wGrammar), OK);
  // The save leaves the linked file's name in the caller's buffer, which is why the buffer is set
  // back to "-gr.song" before each further save.
  EXPECT_STREQ(name, "-ho.set");
  EXPECT_EQ(Slurp(At("-ho.set")), "old alphabet\r");
  EXPECT_EQ(Dirty[wAlphabet], 1);

  responder.ExpectQuestion("Also save alphabet", 1);
  std::snprintf(name, sizeof name, "-gr.song");
  ASSERT_EQ(SaveFile(name, &spec, wGrammar), OK);
  EXPECT_EQ(Slurp(At("-ho.set")), Header("Alphabet", "-ho.set") + "a b\r");
  EXPECT_EQ(Dirty[wAlphabet], 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Also saved ‘-ho.set’");

  // A header line naming "../x" is refused: nothing is written outside the folder.
  TEH[wGrammar]->SetSelection(0, GetTextLength(wGrammar));
  TEH[wGrammar]->Delete();
  SetText(wGrammar, "-ho.:../x\rS --> a\r");
  // The previous save cleared this flag; it is set again so that the alphabet has changes to
  // offer.
  Dirty[wAlphabet] = 1;
  responder.ExpectQuestion("Also save alphabet", 1);
  responder.ExpectAlert("‘../x’ is not a plain file name");
  std::snprintf(name, sizeof name, "-gr.song");
  // The grammar itself is saved and OK returned even though its alphabet was refused: the linked
  // save doesn't decide the result.
  ASSERT_EQ(SaveFile(name, &spec, wGrammar), OK);
  // Seen from the work folder, "../x" would land here, directly in the sandbox.
  EXPECT_FALSE(fs::exists(sandbox + "/x"));
  EXPECT_EQ(Dirty[wAlphabet], 1);
}

TEST_F(FileAccess, LeafNamesOnly) {
  // The explicit length 3 keeps the zero byte inside the last name. Built from the bare literal,
  // the string would end at "a", an acceptable name, and the case would test nothing.
  for (const std::string& bad : std::vector<std::string>{"../x", "a/b", "..", ".", std::string("a\0b", 3)}) {
    responder.ExpectAlert("is not a plain file name");
    EXPECT_EQ(CheckLeafFileName(bad), NO) << bad;
  }
  // Two dots are refused as a whole name, not as part of a longer one.
  EXPECT_EQ(CheckLeafFileName("a..b.qmgr"), OK);
  EXPECT_EQ(CheckLeafFileName("-gr.song"), OK);
  plat::FSSpec s;
  responder.ExpectAlert("‘/etc/passwd’ is not a plain file name");
  EXPECT_EQ(MakeNamedFileSpec(plat::kVolume, plat::FolderID(work()), "/etc/passwd", &s), plat::bdNamErr);
  // A missing file still gets its spec filled in: fnfErr here means that the name is usable but
  // nothing is there yet, unlike bdNamErr.
  EXPECT_EQ(MakeNamedFileSpec(plat::kVolume, plat::FolderID(work()), "new", &s), plat::fnfErr);
  EXPECT_STREQ(s.name, "new");
}

TEST_F(FileAccess, OpeningAFileBeingWrittenGivesItsOwnPath) {
  Put("doc", "");
  plat::FSSpec spec = Spec("doc");
  int16_t writer = -1;
  ASSERT_EQ(MyOpen(&spec, plat::fsRdWrPerm, &writer), 0);
  int32_t n = 6;
  ASSERT_EQ(plat::FSWrite(writer, &n, "abcdef"), 0);

  int16_t reader = -1;
  // Read and write access is asked for again, but the file already has a writer: the second open
  // succeeds with a path that can't write.
  ASSERT_EQ(MyOpen(&spec, plat::fsRdWrPerm, &reader), 0);
  EXPECT_NE(reader, writer);
  EXPECT_FALSE(plat::CanWrite(reader));
  char buf[4] = {};
  // The count is passed by address and may be changed by the call, so it is set anew before each
  // read or write.
  n = 3;
  ASSERT_EQ(plat::FSRead(reader, &n, buf), 0);
  EXPECT_EQ(std::string(buf, 3), "abc");   // from the start
  int32_t pos = 0;
  ASSERT_EQ(plat::GetFPos(writer, &pos), 0);
  EXPECT_EQ(pos, 6);                       // the writer's place is its own
  n = 2;
  ASSERT_EQ(plat::FSWrite(writer, &n, "gh"), 0);
  EXPECT_EQ(CloseMe(&reader), 0);
  EXPECT_EQ(reader, -1);
  EXPECT_EQ(CloseMe(&writer), 0);
  EXPECT_EQ(CloseMe(&writer), 0);          // closed already: nothing to do
  // The writer went on from position 6. Had the two paths shared one position, "gh" would have
  // been written at 3, where the reader stopped, giving "abcghf".
  EXPECT_EQ(Slurp(At("doc")), "abcdefgh");

  // Links are followed; folders and missing files are refused.
  fs::create_directory(work() + "/sub");
  Put("sub/target", "t");
  fs::create_symlink(At("sub/target"), At("alias"));
  plat::FSSpec alias = Spec("alias");
  int16_t ref;
  ASSERT_EQ(MyOpen(&alias, plat::fsRdPerm, &ref), 0);
  // The spec passed in is rewritten to name the link's target, and LastDir follows to the target's
  // folder; code that needs the link's own name must keep a copy.
  EXPECT_STREQ(alias.name, "target");
  EXPECT_EQ(LastDir, plat::FolderID(work() + "/sub"));
  CloseMe(&ref);
  plat::FSSpec folder = Spec("sub"), missing = Spec("missing");
  EXPECT_EQ(MyOpen(&folder, plat::fsRdPerm, &ref), plat::paramErr);
  EXPECT_EQ(MyOpen(&missing, plat::fsRdPerm, &ref), plat::fnfErr);
  EXPECT_EQ(ref, -1);
}

TEST_F(FileAccess, LocatingADocument) {
  Put("notes.txt", "just text\r");
  Put("-gr.found", "S --> a\r");
  FileNameBuffer name = "lost.qmgr";
  plat::FSSpec spec;
  int16_t ref = -1;

  // A file that is not a grammar: declined, chosen again; then the grammar.
  responder.Expect(plat::PromptKind::OpenFile, "Select a file:", Chosen(At("notes.txt")));
  responder.ExpectQuestion(
      "QM2 is not sure that ‘notes.txt’ is a(n) grammar file. Do you want to load it anyway", 2);
  responder.Expect(plat::PromptKind::OpenFile, "Select a file:", Chosen(At("-gr.found")));
  // On success the file is already open, and the name buffer, the window's file name and its
  // folder all describe the file chosen, not the one looked for. The caller has to close the
  // reference.
  ASSERT_EQ(CheckFileName(wGrammar, name, &spec, &ref, gFileType[wGrammar], 1), OK);
  EXPECT_EQ(U8(WindowText(wMessage)), "Locate ‘lost.qmgr’ or other grammar file");
  EXPECT_EQ(responder.Seen().at(0).choices, (std::vector<std::string>{"QM05", "TEXT"}));
  EXPECT_STREQ(name, "-gr.found");
  EXPECT_STREQ(FileName[wGrammar], "-gr.found");
  EXPECT_EQ(WindowParID[wGrammar], plat::FolderID(work()));
  EXPECT_NE(ref, -1);
  CloseMe(&ref);

  // Asked even while a script runs; Cancel ends the search.
  ScriptExecOn = 1;
  responder.Expect(plat::PromptKind::OpenFile, "", Chosen(At("notes.txt")));
  responder.ExpectQuestion("is not sure that", 3);
  // Answer 3 to the question gives ABORT, whereas cancelling the file dialog, below, gives NO:
  // callers can tell the two apart.
  EXPECT_EQ(CheckFileName(wGrammar, name, &spec, &ref, gFileType[wGrammar], 1), ABORT);
  ScriptExecOn = 0;

  responder.Expect(plat::PromptKind::OpenFile, "", Cancelled());
  FileNameBuffer none = "";
  EXPECT_EQ(CheckFileName(wData, none, &spec, &ref, gFileType[wData], 0), NO);
  EXPECT_EQ(U8(WindowText(wMessage)), "Select a(n) data file");

  // Two files at once: a beep and no file.
  const int beeps = plat::BeepCount();
  responder.Expect(plat::PromptKind::OpenFile, "", Chosen(At("notes.txt") + "\n" + At("-gr.found")));
  EXPECT_EQ(OldFile(wScrap, 0, none, &spec), 0);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);

  // A text file opened in a text window through a typed list keeps its plain-text format.
  responder.Expect(plat::PromptKind::OpenFile, "", Chosen(At("notes.txt")));
  ASSERT_EQ(OldFile(wData, gFileType[wData], none, &spec), 1);
  EXPECT_EQ(IsText[wData], 1);
  EXPECT_STREQ(none, "notes.txt");
  responder.Expect(plat::PromptKind::OpenFile, "", Chosen(At("notes.txt")));
  ASSERT_EQ(OldFile(wScrap, gFileType[wScrap], none, &spec), 1);
  EXPECT_EQ(IsText[wScrap], 0);   // the all-files list tells nothing
}

TEST_F(FileAccess, AChosenFileOpenedForReading) {
  // Window text is held in Mac Roman, so the prompt is converted before it is passed in; U8 turns
  // it back for the comparison.
  const std::string kLocate = MR("Locate ‘-wg.’ file…");
  Put("-wg.w", "x\r");
  FileNameBuffer name = "";
  plat::FSSpec spec;
  int16_t ref = -1;
  responder.Expect(plat::PromptKind::OpenFile, "", Chosen(At("-wg.w")));
  ASSERT_EQ(OpenChosenFile(wRandomSequence, 0, kLocate.c_str(), 32, name, &spec, &ref), 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "Locate ‘-wg.’ file…");
  EXPECT_STREQ(name, "-wg.w");
  EXPECT_NE(ref, -1);
  CloseMe(&ref);

  // Nothing chosen, or a file gone before it was opened: none, the Message window hidden.
  responder.Expect(plat::PromptKind::OpenFile, "", Cancelled());
  EXPECT_EQ(OpenChosenFile(wRandomSequence, 0, kLocate.c_str(), 32, name, &spec, &ref), 0);
  EXPECT_FALSE(Window[wMessage]->visible);
  // No file of this name was created: the choice itself succeeds and the open fails, ending the
  // same way as a cancelled dialog.
  responder.Expect(plat::PromptKind::OpenFile, "", Chosen(At("gone")));
  EXPECT_EQ(OpenChosenFile(wRandomSequence, 0, kLocate.c_str(), 32, name, &spec, &ref), 0);
  EXPECT_EQ(ref, -1);
  EXPECT_FALSE(Window[wMessage]->visible);
}

TEST_F(FileAccess, FormatAskedWhenNoDialogWasUsed) {
  SetText(wData, "x\r");
  FileDialogReply reply;
  NSWInitReply(&reply);
  reply.spec = Spec("-da.asked");
  FileNameBuffer name = "-da.asked";
  int16_t ref = -1;
  plat::Reply plain;
  // The alert's answer is a button counted from 1, unlike the choice of the save dialog, counted
  // from 0. Item 2 gives plain text, item 4 standard HTML, which sets both flags.
  plain.item = 2;
  responder.Expect(plat::PromptKind::Alert, "Saving -da.asked…  In which format?", plain);
  ASSERT_EQ(CreateFile(wData, wData, gFileType[wData], name, &reply, &ref), OK);
  EXPECT_EQ(IsText[wData], 1);
  EXPECT_EQ(IsHTML[wData], 0);
  EXPECT_STRNE((*p_TempFSspec)[wData].name, "");   // the save in progress
  EXPECT_FALSE(fs::exists(At("-da.asked")));
  ASSERT_EQ(WriteToFile(0, 0, "x", ref), OK);
  // Closing through MyFSClose is what puts the finished file under its own name and clears the
  // window's temporary entry. Until then the document doesn't exist, as checked before the write.
  EXPECT_EQ(MyFSClose(wData, ref, &reply.spec), 0);
  EXPECT_EQ(Slurp(At("-da.asked")), "x\r");
  EXPECT_STREQ((*p_TempFSspec)[wData].name, "");

  plat::Reply standard;
  standard.item = 4;
  responder.Expect(plat::PromptKind::Alert, "In which format?", standard);
  ASSERT_EQ(CreateFile(wData, wData, gFileType[wData], name, &reply, &ref), OK);
  EXPECT_EQ(IsText[wData], 1);
  EXPECT_EQ(IsHTML[wData], 1);
  // Abandoning drops the new file and leaves the document of the first save, "x" and its return,
  // as it was.
  AbandonSave(wData, &ref);
  EXPECT_EQ(Slurp(At("-da.asked")), "x\r");

  FileDialogReply bad;   // in a folder that is not there
  NSWInitReply(&bad);
  bad.spec.vRefNum = plat::kVolume;
  bad.spec.parID = 12345;
  std::snprintf(bad.spec.name, sizeof bad.spec.name, "x");
  EXPECT_EQ(CreateFile(-1, -1, 1, name, &bad, &ref), NO);
  EXPECT_EQ(ref, -1);
  EXPECT_EQ(CreateFile(40, -1, 1, name, &bad, &ref), NO);
}

TEST_F(FileAccess, TemporaryAndTraceFilesArePrivate) {
  ASSERT_EQ(OpenTemp(), OK);
  const int16_t first = TempRefnum;
  ASSERT_EQ(OpenTemp(), OK);
  // A second call while the file is open keeps the same reference instead of creating another
  // file.
  EXPECT_EQ(TempRefnum, first);
  const std::string temp = plat::SpecPath(TempSpec);
  EXPECT_EQ(fs::path(temp).filename(), "QM2.temp");
  EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(fs::path(temp).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // The expected path is made canonical so that a sandbox reached through a link still compares
  // equal.
  EXPECT_EQ(fs::path(temp).parent_path().parent_path(), fs::canonical(sandbox + "/tmp"));

  // A link planted where the trace file goes is removed, never followed.
  const std::string trace = (fs::path(temp).parent_path() / "QM2.trace").string();
  std::ofstream(sandbox + "/victim") << "keep";
  fs::create_symlink(sandbox + "/victim", trace);
  ASSERT_EQ(OpenTrace(), OK);
  EXPECT_FALSE(fs::is_symlink(trace));
  EXPECT_EQ(Slurp(sandbox + "/victim"), "keep");
  ASSERT_EQ(WriteToFile(0, 0, "traced", TraceRefnum), OK);
  EXPECT_EQ(CloseFileAndUpdateVolume(&TraceRefnum), 0);
  EXPECT_EQ(Slurp(trace), "traced\r");

  // Without replace an existing file is refused.
  plat::FSSpec spec;
  int16_t ref;
  // The last argument 0 forbids replacing; QM2.trace is still there from the step above.
  EXPECT_EQ(CreateTemporaryFile(&spec, &ref, "QM2.trace", 0), ABORT);
  EXPECT_EQ(ref, -1);

  EXPECT_EQ(CloseAndDeleteTemp(), 0);
  EXPECT_EQ(TempRefnum, -1);
  EXPECT_FALSE(fs::exists(temp));
  // Closing when no temporary file is open does nothing and reports success, so cleanup code may
  // call it twice.
  EXPECT_EQ(CloseAndDeleteTemp(), 0);
}

TEST_F(FileAccess, HelpFileAndCopies) {
  // No help file: the user is asked to locate it and cancels.
  responder.Expect(plat::PromptKind::OpenFile, "", Cancelled());
  EXPECT_EQ(OpenHelp(), NO);
  EXPECT_EQ(HelpRefnum, -1);
  EXPECT_EQ(U8(WindowText(wMessage)), "Locate ‘QM2 help’");

  // Placed in the sandbox's "app" folder, the help file is found without a dialog.
  std::ofstream(sandbox + "/app/QM2 help") << "### Produce\rderives items\r";
  ASSERT_EQ(OpenHelp(), OK);
  EXPECT_NE(HelpRefnum, -1);
  EXPECT_FALSE(plat::CanWrite(HelpRefnum));
  const int16_t help = HelpRefnum;
  EXPECT_EQ(OpenHelp(), OK);
  EXPECT_EQ(HelpRefnum, help);

  std::string big(5000, 'x');
  // Every seventh byte is overwritten with its index modulo 251. Over 5000 bytes that yields each
  // value from 0 to 250, so zero bytes, returns and line feeds are included, and a copy that
  // stopped at a zero or converted line ends would differ.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 251);
  Put("-se.startup", big);
  const plat::FSSpec from = Spec("-se.startup"), to = Spec("copy");
  EXPECT_EQ(CopyFile(&from, &to), 0);
  EXPECT_EQ(Slurp(At("copy")), big);
  const plat::FSSpec nothing = Spec("nothing");
  EXPECT_EQ(CopyFile(&nothing, &to), plat::fnfErr);
  // A missing source is reported before the target is touched: the earlier copy keeps its 5000
  // bytes.
  EXPECT_EQ(Slurp(At("copy")), big);
}

}  // namespace
