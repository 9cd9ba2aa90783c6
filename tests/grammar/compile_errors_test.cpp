/*
 * Checks how ShowError reports a grammar error: it adds one line to the Trace window and returns
 * whether the compilation must stop. The lines are read back from the window and compared whole,
 * and the fatal and err tables are checked against a list of the codes that stop. The last test
 * covers where a line is inserted and how the window scrolls to it.
 */
#include <set>
#include <string>

#include "app/window_activation.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_errors.h"
#include "platform/controls.h"
#include "platform/macroman.h"
#include "tests/support/qm_test.h"

namespace {

using CompileErrors = QmTest;

TEST_F(CompileErrors, ErrorLinesGoToTheTraceWindow) {
  // With igram and irul at 0 the line ends after the message, without the "in gram#… rule …" part.
  struct Case {
    int32_t code, igram, irul;
    const char* line;   // UTF-8
    int fatal;
  } cases[] = {
      {4, 2, 7, "§§§ Error code 4: flag name too long in gram#2 rule 7\r", 0},
      {21, 0, 0, "§§§ Error code 21: can't read this file\r", 1},
      {10, 1, 3, "§§§ Error code 10: unterminated comment: can't find ‘]’ nor ‘*/’ in gram#1 rule 3\r", 0},
      {38, 0, 0, "§§§ Error code 38: item ignored…\r", 0},
      {54, 0, 0,
       "§§§ Error code 54: Reserved words ‘lambda’, ‘nil’, ‘empty’ and ‘null’ can't be redefined as terminals\r",
       0},
      // A number past the table is shown without a text and stops the compilation.
      {56, 0, 0, "§§§ Error code 56: \r", 1},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since ShowError adds to the text already there and the comparison is
    // with the whole window.
    TEH[wTrace]->SetText("");
    EXPECT_EQ(ShowError(c.code, c.igram, c.irul), c.fatal) << c.code;
    EXPECT_EQ(U8(WindowText(wTrace)), c.line);
  }
  EXPECT_EQ(Nw, wTrace);

  // A negative code prints nothing and is fatal.
  TEH[wTrace]->SetText("");
  EXPECT_EQ(ShowError(-4, 1, 1), 1);
  EXPECT_EQ(WindowText(wTrace), "");
}

TEST_F(CompileErrors, FatalCodesAndMessages) {
  const std::set<int> fatalCodes = {1, 2, 6, 13, 19, 21, 24, 25, 30, 48};
  for (int code = 1; code < kErrorCount; ++code) {
    EXPECT_EQ(fatal[code], fatalCodes.count(code) ? 1 : 0) << code;
    EXPECT_NE(err[code][0], '\0') << code;
  }
  EXPECT_STREQ(err[0], "");
  // Codes 50 to 55 report and let the compilation go on.
  for (int code = 50; code <= 55; ++code) {
    TEH[wTrace]->SetText("");
    EXPECT_EQ(ShowError(code, 0, 0), 0);
    EXPECT_EQ(WindowText(wTrace), std::string("§§§ Error code "_mr) + std::to_string(code) + ": " + err[code] + "\r");
  }
  EXPECT_EQ(U8(err[50]), "/flag = …/ assignment or comparison should occur only in argument of rule");
  EXPECT_EQ(U8(err[23]), "variable name can't be empty (could be missing space before ‘-->’)");
}

TEST_F(CompileErrors, LinesAppendAtTheInsertionPoint) {
  TEH[wTrace]->SetText("compiling\r");
  // "compiling" and its return make 10 characters, so offset 10 is the end of the text.
  TEH[wTrace]->SetSelection(10, 10);
  ShowError(3, 1, 1);
  ShowError(2, 1, 2);
  EXPECT_EQ(U8(WindowText(wTrace)),
            "compiling\r§§§ Error code 3: rule syntax in gram#1 rule 1\r"
            "§§§ Error code 2: too many rules in gram#1 rule 2\r");

  // A long Trace scrolled to its top is scrolled down to the new line.
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line\r";
  TEH[wTrace]->SetText(lines);
  TEH[wTrace]->SetSelection(static_cast<int32_t>(lines.size()), static_cast<int32_t>(lines.size()));
  SetVScroll(wTrace);
  // Put back to the top after SetVScroll, so that a value above 150 can come only from ShowError.
  plat::SetControlValue(vScroll[wTrace], 0);
  ShowError(3, 0, 0);
  EXPECT_GT(plat::GetControlValue(vScroll[wTrace]), 150);
}

}  // namespace
