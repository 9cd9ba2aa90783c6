// Text files transliterated through a grammar: a field coded, derived and decoded,
// the records and fields of the command, its refusals, and the new file, written by
// a safe save and never over the file read.

#include <fstream>
#include <string>
#include <vector>

#include "app/action_commands.h"
#include "app/help.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "platform/files.h"
#include "scripts/transliteration.h"
#include "tests/scripts/table_fixture.h"

namespace {

// a, b and c to their capitals in subgrammar 1; subgrammar 2 turns B into X.
const char* const kGrammar =
    "POSLONG\r"
    "a97 --> b65\r"
    "a98 --> b66\r"
    "a99 --> b67\r"
    "-----\r"
    "ORD\r"
    "b66 --> c88\r";

class Transliteration : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    TEH[wAlphabet]->SetText(MR("a97 a98 a99 b65 b66 b67 c88\r"));
    TEH[wGrammar]->SetText(MR(kGrammar));
    CompiledGr = 0;
    ASSERT_EQ(CompileCheck(), OK);
  }
  static std::string Field(const std::string& text, int first, int last, ReturnCode expected = OK) {
    std::string t = MR(text);
    EXPECT_EQ(ComputeField(&t, first, last), expected) << text;
    return U8(t);
  }
};

TEST_F(Transliteration, AFieldIsCodedDerivedAndDecoded) {
  EXPECT_EQ(Field("abc", 1, 1), "ABC");
  EXPECT_EQ(Field("abc", 1, 2), "AXC");
  // Spaces are silences: the leading ones go, the inner ones stay, the trailing ones go.
  EXPECT_EQ(Field("  a b  c   ", 1, 1), "A B  C");
  // A character the grammar does not rewrite comes back as it was.
  EXPECT_EQ(Field("été", 1, 1), "été");
  // Through no subgrammar, the field is only coded and decoded.
  EXPECT_EQ(Field(" b ", 1, -1), "b");
  // A subgrammar without a terminal in a left argument can't be used.
  TEH[wGrammar]->SetText(MR("ORD\rS --> C4\r"));
  CompiledGr = 0;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_EQ(Field("abc", 1, 1, ABORT), "abc");
  EXPECT_NE(U8(WindowText(wTrace)).find("No valid rule in first subgrammar (1). Can't use this grammar..."),
            std::string::npos);
}

TEST_F(Transliteration, RecordsAreWrittenFieldByField) {
  std::vector<FieldEntry> table(kFieldEntries);
  // Field 1 derived into output field 2; output field 1 copies input field 2.
  table[0] = FieldEntry{1, 2, 1, 2};
  table[13] = FieldEntry{2, 1, -1, -1};
  std::string out;
  int32_t incomplete = 0;
  EXPECT_EQ(TransliterateRecord(MR("cab\tkeep"), table.data(), 2, &out, &incomplete), OK);
  EXPECT_EQ(out, "keep\tCAX");
  // A line with fewer fields gives empty ones; an output field nobody fills, nothing.
  out.clear();
  table[13] = FieldEntry{};
  EXPECT_EQ(TransliterateRecord(MR("b"), table.data(), 2, &out, &incomplete), OK);
  EXPECT_EQ(out, "X");
  EXPECT_EQ(incomplete, 0);
}

TEST_F(Transliteration, TheCommandWritesANewFileAndCountsTheRecords) {
  const std::string source = Put("words.txt", "abc\tone\n\nbad\ttwo\ncab  \tthree\n");
  const std::string result = sandbox + "/work/words.txt.new";
  // Field 1 through subgrammar 1 into field 2; field 1 of the new file is copied.
  Answers({source, "61=2", "9=1", "OK", "1", result});
  EXPECT_EQ(mTransliterateFile(wData), OK);
  EXPECT_EQ(Prompts(),
            "open dialog \"Select a file:\" -> " + source + " (answered)\n"
            "question \"Transliterate a text file\" -> 61=\"2\" (answered)\n"
            "question \"Transliterate a text file\" -> 9=\"1\" (answered)\n"
            "question \"Transliterate a text file\" -> OK (answered)\n"
            "text entry \"Start from record...\" -> \"1\" (answered)\n"
            "save dialog \"Save file as:\" (text file, default name \"words.txt.new\") -> " + result + " (answered)\n"
            "alert \"4 records have been processed…\" -> OK (default)\n");
  EXPECT_EQ(Slurp(result), "abc\tABC\n\nbad\tBAd\ncab  \tCAB\n");
  EXPECT_EQ(Slurp(source), "abc\tone\n\nbad\ttwo\ncab  \tthree\n");
  EXPECT_NE(U8(WindowText(wTrace)).find("Field #1 will be copied (unmodified) to new file"), std::string::npos);
  EXPECT_EQ(ComputeOn, 0);
  // From record 3, two rows into one field refused, and the file read refused as the new file.
  // The dialog's Help button shows the command's entry.
  std::ofstream(sandbox + "/app/QM2 help") << "### Transliterate text file...\nIts help.\n";
  OpenHelpIfThere();
  Answers({source, "Help", "Cancel"});
  EXPECT_EQ(mTransliterateFile(wData), ABORT);
  EXPECT_EQ(U8(SelectedHelpEntry()), "### Transliterate text file...\rIts help.\r");
  Prompts();
  Answers({source, "62=1", "OK", "Cancel"});
  EXPECT_EQ(mTransliterateFile(wData), ABORT);
  EXPECT_NE(Prompts().find("alert \"Field 1 is already used\""), std::string::npos);
  Answers({source, "OK", "3", source, "Yes", result + "2"});
  EXPECT_EQ(mTransliterateFile(wData), OK);
  const std::string prompts = Prompts();
  EXPECT_NE(prompts.find("alert \"The new file can't replace the file being transliterated. Choose another name\""),
            std::string::npos)
      << prompts;
  EXPECT_EQ(Slurp(result + "2"), "\nXAd\nCAX\n");
  EXPECT_EQ(Slurp(source), "abc\tone\n\nbad\ttwo\ncab  \tthree\n");
}

TEST_F(Transliteration, ANewFileThatCantBeWrittenLeavesNothing) {
  const std::string source = Put("w.txt", "abc\rabc\r");
  const std::string result = sandbox + "/work/w.new";
  Put("w.new", "old\r");
  plat::FailWritesAfter(3);
  Answers({source, "OK", "1", result, "Yes"});
  EXPECT_EQ(mTransliterateFile(wData), ABORT);
  plat::FailWritesAfter(-1);
  EXPECT_NE(Prompts().find("alert \"No more space on this disk... Task aborted\""), std::string::npos);
  EXPECT_EQ(Slurp(result), "old\r");
  EXPECT_EQ(TakeFailures().size(), 1u);
}

}  // namespace
