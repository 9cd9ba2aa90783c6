// A table turned into a subgrammar: the cells in their three formats, the options of
// the dialog and their refusals, the rows converted, and the whole command with the
// texts it leaves in the Grammar, Scrap and Alphabet windows.

#include <string>
#include <vector>

#include "app/file_commands.h"
#include "core/colors.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "scripts/grammar_from_table.h"
#include "tests/scripts/table_fixture.h"

namespace {

class GrammarFromTable : public TableTest {
 protected:
  static std::string Text(int w) { return U8(WindowText(w)); }
  static void ClearOutputs() {
    for (const int w : {wGrammar, wScrap, wAlphabet}) TEH[w]->SetText("");
  }
};

TEST_F(GrammarFromTable, CellsInTheirFormats) {
  const struct {
    const char* cell;
    int format;
    char prefix;
    int inalphabet, skipspaces;
    const char* written;    // into the Grammar and Scrap windows
    const char* alphabet;   // appended to the Alphabet window
  } cases[] = {
      {"ab", kAsciiCells, 'a', 1, 1, "a97 a98 ", "a97\ra98\r"},
      {"ab", kAsciiCells, 'a', 0, 1, "'a97' 'a98' ", ""},
      {"a b", kAsciiCells, 'a', 1, 0, "a97 a32 a98 ", "a97\ra32\ra98\r"},
      {"a b", kAsciiCells, 'a', 1, 1, "a97 a98 ", "a97\ra98\r"},
      {"a-?1", kAsciiCells, 'b', 1, 1, "b97 - ?1 ", "b97\r"},
      {"12+5 7", kNumericCells, '#', 1, 1, "#12 #5 #7 ", "#12\r#5\r#7\r"},
      {"do  re do", kTextCells, 0, 1, 1, "do re do ", "do\rre\r"},
      {"2nd", kTextCells, 0, 1, 1, "'2nd' ", ""},   // no terminal name begins with a digit
  };
  for (const auto& c : cases) {
    ClearOutputs();
    const std::string line = std::string("x\t") + c.cell;
    EXPECT_EQ(GetArgumentInTableLine(line.c_str(), 1, c.prefix, c.format, c.inalphabet, c.skipspaces), 1) << c.cell;
    EXPECT_EQ(Text(wGrammar), c.written) << c.cell;
    EXPECT_EQ(Text(wScrap), c.written) << c.cell;
    EXPECT_EQ(Text(wAlphabet), c.alphabet) << c.cell;
  }
  // An empty cell, or a cell the line does not have, gives nothing.
  EXPECT_EQ(GetArgumentInTableLine("x\t\ty", 1, 'a', kAsciiCells, 1, 1), 0);
  EXPECT_EQ(GetArgumentInTableLine("x", 3, 'a', kTextCells, 1, 1), 0);
  // A cell past 195 characters is cut there, and says so.
  ClearOutputs();
  const std::string line(200, 'z');
  GetArgumentInTableLine(line.c_str(), 0, 'a', kAsciiCells, 0, 1);
  const std::string written = Text(wGrammar);
  EXPECT_EQ(written.size(), 195 * 7 + std::string(" << too long line >> ").size());
  EXPECT_EQ(written.substr(written.size() - 28), "'a122'  << too long line >> ");
}

TEST_F(GrammarFromTable, ThePreviewShowsTheCellsOfALine) {
  EXPECT_EQ(PreviewLine("do\tC4\tfirst", YES), 1);
  EXPECT_EQ(PreviewLine("x\ty", NO), 1);
  EXPECT_EQ(PreviewLine("", YES), 0);
  EXPECT_EQ(Text(wNotice),
            "[A] do\r[B] C4\r[C] first\r------------------------\r[1] x\r[2] y\r------------------------\r");
  // The heads in blue, the cells in black.
  EXPECT_EQ(TEH[wNotice]->StyleAt(1).color, Blue);
  EXPECT_EQ(TEH[wNotice]->StyleAt(4).color, Black);
}

const std::string kTable =
    "left\tright\tremark\r"
    "ab\tc\tfirst row\r"
    "\tz\t\r"
    "\r"
    "b a\tc-a\t\r"
    "c\t\tlast\r";

TEST_F(GrammarFromTable, TheDefaultOptionsMakeAnAsciiSubgrammar) {
  const std::string table = Put("t.txt", kTable);
  Answers({table, "OK", "Yes"});
  EXPECT_EQ(mMakeGrammarFromTable(wData), OK);
  EXPECT_EQ(Prompts(),
            "open dialog \"Select a file:\" -> " + table + " (answered)\n"
            "question \"Grammar from a table\" -> OK (answered)\n"
            "alert \"Incomplete lines (no left argument) were ignored. See empty rules in grammar\" -> OK (default)\n"
            "question \"Check determinism ?\" -> Yes (answered)\n");
  // Rows 2 to the end: the row number as a remark, an empty rule for row 3, the
  // empty row 4 passed over, the hyphen kept as the silence.
  EXPECT_EQ(Text(wScrap),
            "Grammar with original line numbers (before compiling):\r\r"
            "[2] a97 a98  --> b99 \r"
            "[3] \r"
            "[5] a98 a97  --> b99 - b97 \r"
            "[6] a99  --> \r");
  EXPECT_EQ(Text(wAlphabet), "a97\ra98\rb99\rb97\ra99\r");
  // The grammar as its compilation leaves it.
  EXPECT_EQ(Text(wGrammar),
            "// Created from file ‘t.txt’ - Date: Tue, Mar 5, 2024 -- 14:07\r"
            "POSLONG\r"
            "_mm(60.0000) _striated\r"
            "gram#1[1] [2] a97 a98  --> b99 \r"
            "[3] \r"
            "gram#1[2] [5] a98 a97  --> b99 - b97 \r"
            "gram#1[3] [6] a99  --> \r");
  EXPECT_EQ(LoadOn, 0);
  EXPECT_EQ(Gram.number_gram, 1);
  EXPECT_EQ(Dirty[wScrap], 0);
}

TEST_F(GrammarFromTable, TextAndNumericColumnsWithRemarksAndRows) {
  const std::string table = Put("n.txt",
                                "degree\tnote\tname\n"
                                "1\tdo\ttonic\n"
                                "3+5\tmi sol\tthird\tand fifth\n"
                                "8\tdo2\n"
                                "9\tre2\n");
  TEH[wGrammar]->SetText(MR("S --> X\r"));
  Answers({"Yes", table, "Left cells: Numeric", "Right cells: Text", "Remarks column=C", "Stop before row=5",
           "Don't write them", "ORD", "<->", "OK", "No"});
  EXPECT_EQ(mMakeGrammarFromTable(wData), OK);
  EXPECT_EQ(Prompts(),
            "question \"Append to existing grammar ?\" -> Yes (answered)\n"
            "open dialog \"Select a file:\" -> " + table + " (answered)\n"
            // The fields named by their labels are typed first, wherever they stand.
            "question \"Grammar from a table\" -> 49=\"C\" (answered)\n"
            "question \"Grammar from a table\" -> 18=\"5\" (answered)\n"
            "question \"Grammar from a table\" -> Left cells: Numeric (answered)\n"
            "question \"Grammar from a table\" -> Right cells: Text (answered)\n"
            "question \"Grammar from a table\" -> Don't write them (answered)\n"
            "question \"Grammar from a table\" -> ORD (answered)\n"
            "question \"Grammar from a table\" -> <-> (answered)\n"
            "question \"Grammar from a table\" -> OK (answered)\n"
            "question \"Check determinism ?\" -> No (answered)\n");
  EXPECT_EQ(Text(wGrammar),
            "S --> X\r"
            "\r-------------\r"
            "// Created from file ‘n.txt’ - Date: Tue, Mar 5, 2024 -- 14:07\r"
            "ORD\r"
            "[2] '#1'  <-> 'do'  [tonic]\r"
            "[3] '#3' '#5'  <-> 'mi' 'sol'  [third]\r"
            "[4] '#8'  <-> 'do2' \r");
  EXPECT_EQ(Text(wAlphabet), "");
}

TEST_F(GrammarFromTable, RefusedOptionsSayWhyAndTheDialogStays) {
  const std::string table = Put("t.txt", kTable);
  const struct {
    const char* answer;
    const char* alert;
  } cases[] = {
      {"Left argument column=AB", "Column must be single character in range A..Z"},
      {"Right argument column=A", "Left-argument and right-argument columns can't be identical"},
      {"Remarks column=B", "This column can't be for comments as it is already used for data"},
      {"First row=0", "First row must be a positive integer"},
      {"Stop before row=1", "Last row can't be less than first row"},
      {"Left prefix=A", "Prefix must be single character in range a..z"},
  };
  for (const auto& c : cases) {
    ClearOutputs();
    TEH[wTrace]->SetText("");
    Answers({table, c.answer, "OK", "Cancel"});
    EXPECT_EQ(MakeGrammarFromTable(0), ABORT) << c.answer;
    const std::string prompts = Prompts();
    EXPECT_NE(prompts.find(std::string("alert \"") + c.alert + "\""), std::string::npos) << prompts;
    // Cancelled, the conversion leaves its mark in the grammar and nothing else.
    EXPECT_EQ(Text(wGrammar), "\r\r<< Reading grammar from table aborted >>") << c.answer;
    EXPECT_EQ(Text(wAlphabet), "");
    EXPECT_EQ(LoadOn, 0);
  }
  // Both sides numeric are refused when chosen; an empty table is told.
  ClearOutputs();
  Answers({table, "Left cells: Numeric", "Right cells: Numeric", "Cancel"});
  EXPECT_EQ(MakeGrammarFromTable(0), ABORT);
  EXPECT_NE(Prompts().find("alert \"Columns can't be both in numeric format...\""), std::string::npos);
  Answers({Put("empty.txt", "\n  \n")});
  EXPECT_EQ(MakeGrammarFromTable(0), ABORT);
  EXPECT_NE(Prompts().find("alert \"This file is empty or unreadable\""), std::string::npos);
  EXPECT_EQ(TakeFailures().size(), 1u);
  // No table chosen: nothing happens.
  ClearOutputs();
  EXPECT_EQ(MakeGrammarFromTable(0), 0);
  EXPECT_EQ(Text(wGrammar), "");
}

}  // namespace
