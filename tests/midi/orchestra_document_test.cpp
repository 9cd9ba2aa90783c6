// The MIDI orchestra document: the program of each channel written and read back,
// sent to the driver when it runs, and documents refused whole.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/dialog_items.h"
#include "core/file_access.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "midi/midi_programs.h"
#include "midi/orchestra_document.h"
#include "platform/dialogs.h"
#include "tests/midi/midi_fixture.h"

namespace {

// The helpers pass documents to the program as files in the sandbox's work folder: Put writes one,
// Load opens it and hands it to LoadMIDIorchestra, and Programs and Fields show what the load left
// in memory and in the dialog.
class OrchestraDocument : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    // Start from an empty list, since two tests look at the failures recorded.
    TakeFailures();
  }
  std::string At(const std::string& name) const { return sandbox + "/work/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  // Entry 0 of CurrentMIDIprogram is left out, so channels 1 to 16 land at indices 0 to 15.
  static std::vector<int> Programs() { return std::vector<int>(CurrentMIDIprogram + 1, CurrentMIDIprogram + 17); }
  static std::vector<std::string> Fields() {
    std::vector<std::string> out;
    for (int ch = 1; ch <= 16; ++ch) out.push_back(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], ch));
    return out;
  }
  // Gives 1 when the document is read and 0 when it is refused; -100 marks a file that did not
  // open, so that it cannot pass for a refusal.
  int Load(const std::string& name) {
    std::snprintf(FileName[wMIDIorchestra], sizeof FileName[wMIDIorchestra], "%s", name.c_str());
    plat::FSSpec spec;
    plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(sandbox + "/work"), name.c_str(), &spec);
    int16_t ref = -1;
    if (MyOpen(&spec, plat::fsRdPerm, &ref) != 0) return -100;
    return LoadMIDIorchestra(ref, 0);
  }
  // Two header lines, the count, then the channel lines, each ended by a carriage return. The
  // count is text so that a test can leave it empty.
  static std::string Document(const std::string& count, const std::vector<std::string>& lines) {
    std::string doc = "// Quelmor version QM2.9.8\r// MIDI orchestra file saved as '-or.t'. Date: now\r" + count + "\r";
    for (const std::string& l : lines) doc += l + "\r";
    return doc;
  }
};

TEST_F(OrchestraDocument, TheProgramsComeBackAndAreSent) {
  // 1 and 128 are the ends of the range, and 0 means no program.
  for (int ch = 1; ch <= 16; ++ch) CurrentMIDIprogram[ch] = ch == 1 ? 1 : ch == 3 ? 20 : ch == 16 ? 128 : 0;
  const std::vector<int> programs = Programs();
  plat::Reply chosen;
  chosen.path = At("-or.t");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  ASSERT_EQ(SaveMIDIorchestra(1), 1);
  EXPECT_EQ(FileName[wMIDIorchestra], std::string("-or.t"));
  EXPECT_EQ(Created[wMIDIorchestra], 1);
  const std::string doc = Slurp(At("-or.t"));
  // The inner find stops at the first carriage return and the outer one at the second, so the body
  // starts at the count, past both header lines.
  const std::string body = doc.substr(doc.find('\r', doc.find('\r') + 1) + 1);
  EXPECT_EQ(body, "16\r1 Acoustic Grand Piano\r0 [unknown instrument]\r20 Church Organ\r0 [unknown instrument]\r0 [unknown instrument]\r"
                  "0 [unknown instrument]\r0 [unknown instrument]\r0 [unknown instrument]\r0 [unknown instrument]\r"
                  "0 [unknown instrument]\r0 [unknown instrument]\r0 [unknown instrument]\r0 [unknown instrument]\r"
                  "0 [unknown instrument]\r0 [unknown instrument]\r128 Gunshot\r");

  // Read with the driver running: each program is shown and sent, none for a channel without.
  plat::vmidi::AddDestination("Piano", 12);
  StartDriver();
  // Overwritten so that the programs compared below can come only from the document.
  for (int& p : CurrentMIDIprogram) p = 5;
  EXPECT_EQ(Load("-or.t"), 1);
  EXPECT_EQ(Programs(), programs);
  // In the bytes sent, channels and programs count from 0: program 20 on channel 3 becomes status
  // C0 + 2 and data 19, which is 13 in hexadecimal.
  EXPECT_EQ(SentLines(), (std::vector<std::string>{"0: C0 00", "0: C2 13", "0: CF 7F"}));
  const std::vector<std::string> fields = Fields();
  EXPECT_EQ(fields[0], "[1] Acoustic Grand Piano");
  EXPECT_EQ(fields[1], "[unknown instrument]");
  EXPECT_EQ(fields[2], "[20] Church Organ");
  EXPECT_EQ(Dirty[wMIDIorchestra], 0);
  EXPECT_EQ(NewOrchestra, 1);
  EXPECT_EQ(LoadOn, 0);

  // Saved again in place: the same document.
  ASSERT_EQ(SaveMIDIorchestra(0), 1);
  EXPECT_EQ(Slurp(At("-or.t")).substr(doc.find('\r', doc.find('\r') + 1) + 1), body);
}

TEST_F(OrchestraDocument, ACountOtherThanSixteenReadsSixteenChannels) {
  std::vector<std::string> lines(16, "0 none");
  // Only the sixteenth line differs, so finding 7 there shows that reading did not stop at the
  // count of 4.
  lines[15] = "7 Harpsichord";
  Put("-or.t", Document("4", lines));
  EXPECT_EQ(Load("-or.t"), 1);
  EXPECT_EQ(CurrentMIDIprogram[16], 7);
}

TEST_F(OrchestraDocument, ARefusedDocumentChangesNoProgram) {
  std::vector<std::string> lines(16, "3 x");
  std::vector<std::string> high = lines;
  // Five good lines precede the bad one: a load that stored each program as it read it would leave
  // 3 instead of 9 in channels 1 to 5.
  high[5] = "129 beyond";
  std::vector<std::string> negative = lines;
  negative[0] = "-1";
  std::vector<std::string> word = lines;
  word[2] = "piano";
  const std::string whole = Document("16", lines);
  std::vector<std::string> docs = {Document("16", high), Document("16", negative), Document("16", word), "",
                                   Document("", lines)};
  // Cuts the document after each line end from the count onwards, giving 16 documents with 0 to 15
  // channel lines; the size test leaves out the whole one.
  for (std::size_t at = whole.find("16\r"); (at = whole.find('\r', at + 1)) != std::string::npos;)
    if (at + 1 < whole.size()) docs.push_back(whole.substr(0, at + 1));
  for (int& p : CurrentMIDIprogram) p = 9;
  for (const std::string& doc : docs) {
    Put("-or.bad", doc);
    responder.ExpectAlert("Can't read MIDI orchestra file…");
    EXPECT_EQ(Load("-or.bad"), 0) << doc;
    EXPECT_EQ(Programs(), std::vector<int>(16, 9)) << doc;
    EXPECT_EQ(Created[wMIDIorchestra], 0);
    EXPECT_EQ(LoadOn, 0);
    EXPECT_TRUE(responder.Problems().empty()) << doc;
    responder.Clear();
  }
  EXPECT_EQ(U8(TakeFailures().back()), "Can't read MIDI orchestra file ‘-or.bad’");
  // A newer version is read only when the user says so.
  Put("-or.new", "// Quelmor version QM3.0" + whole.substr(whole.find('\r')));
  // Answer 1 declines, so the load gives 0 and the programs stay at 9.
  responder.ExpectQuestion(
      "File ‘-or.new’ was created with a version of QM2 more recent than QM2.9.8. Try to read it anyway (risky)", 1);
  EXPECT_EQ(Load("-or.new"), 0);
  EXPECT_EQ(Programs(), std::vector<int>(16, 9));
}

TEST_F(OrchestraDocument, SavingKeepsTheFormerDocumentWhenAWriteFails) {
  for (int ch = 1; ch <= 16; ++ch) CurrentMIDIprogram[ch] = 1;
  plat::Reply chosen;
  chosen.path = At("-or.t");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  ASSERT_EQ(SaveMIDIorchestra(1), 1);
  const std::string former = Slurp(At("-or.t"));
  // Makes the new document differ from the former; otherwise the comparison below could not tell
  // which one is on disk.
  CurrentMIDIprogram[1] = 2;
  plat::FailWritesAfter(100);
  responder.ExpectAlert("Error saving ‘-or.t’");
  EXPECT_EQ(SaveMIDIorchestra(0), 0);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(Slurp(At("-or.t")), former);
  EXPECT_EQ(SaveOn, 0);
  EXPECT_EQ(TakeFailures().size(), 1u);
}

}  // namespace
