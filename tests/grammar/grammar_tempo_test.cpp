// The grammar's tempo line gives way to the Metronom dialog: which lines go, which stay.

#include <string>

#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/metronome_settings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/grammar_compiler.h"
#include "grammar/metronome_procedures.h"
#include "tests/support/qm_test.h"

namespace {

class GrammarTempo : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b\r");
  }
  static void SetGrammar(const std::string& utf8) { TEH[wGrammar]->SetText(MR(utf8)); }
};

TEST_F(GrammarTempo, OnlyLinesOfTempoCallsGo) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"the line the compiler writes", "RND\r_mm(60.0000) _striated\rgram#1[1] S --> a\r",
       "RND\ngram#1[1] S --> a\n"},
      {"a rule that holds a tempo call", "S --> _mm(120) A B\rA --> a\r", "S --> _mm(120) A B\nA --> a\n"},
      {"the rule stays, the line after it goes", "S --> _mm(120) a\r_smooth\rA --> a\r", "S --> _mm(120) a\nA --> a\n"},
      {"a line of other procedures", "_mm(60) _randomize\rS --> a\r", "_mm(60) _randomize\nS --> a\n"},
      {"the tempo and the nature of time on two lines; comments and header lines stay",
       "-ho.x\r// the tempo\r_smooth\r  _mm (120)\rS --> a\r", "-ho.x\n// the tempo\nS --> a\n"},
      {"a line with a remark is the user's", "_mm(60) /* slow */\rS --> a\r", "_mm(60) /* slow */\nS --> a\n"},
      {"the time patterns are passed over", "TIMEPATTERNS:\r_mm(60)\r--------\r_mm(60) _striated\rS --> a\r",
       "TIMEPATTERNS:\n_mm(60)\n--------\nS --> a\n"},
      {"a rule label ends the search", "gram#1[1] S --> a\r_mm(60)\r", "gram#1[1] S --> a\n_mm(60)\n"},
      {"so does DATA:", "S --> a\rDATA:\r_mm(60)\r", "S --> a\nDATA:\n_mm(60)\n"},
      {"and COMMENT:", "S --> a\rCOMMENT:\r_mm(60)\r", "S --> a\nCOMMENT:\n_mm(60)\n"},
      {"a name inside a longer word", "_mmx(3)\rS --> a\r", "_mmx(3)\nS --> a\n"},
  };
  for (const Case& c : cases) {
    SetGrammar(c.before);
    CompiledGr = 1;
    Dirty[wMetronom] = 1;
    EXPECT_EQ(SetGrammarTempo(), OK);
    EXPECT_EQ(WindowLines(wGrammar), c.after) << c.what;
    std::string before = c.before;
    for (char& ch : before)
      if (ch == '\r') ch = '\n';
    EXPECT_EQ(CompiledGr, before == c.after ? 1 : 0) << c.what;
  }
  // Without an edit of the dialog nothing goes.
  SetGrammar("_mm(60.0000) _striated\rS --> a\r");
  Dirty[wMetronom] = 0;
  EXPECT_EQ(SetGrammarTempo(), OK);
  EXPECT_EQ(WindowLines(wGrammar), "_mm(60.0000) _striated\nS --> a\n");
}

TEST_F(GrammarTempo, ARuleWithATempoSurvivesATempoChange) {
  SetGrammar("S --> _mm(120) A B\rA --> a\rB --> b\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  // Compiling the rule met its tempo, which the tempo line shows.
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(120.0000) _striated\ngram#1[1] S --> _mm(120) A B\ngram#1[2] A --> a\n"
                                   "gram#1[3] B --> b\n");
  // The user types 90 into the Metronom dialog and leaves it.
  QMActivateWindow(-10, wMetronom);
  SetField(nullptr, wMetronom, 1, "90");
  Dirty[wMetronom] = 1;
  ASSERT_EQ(QMActivateWindow(-10, wData), OK);
  EXPECT_EQ(Qclock * 60. / Pclock, 90.);
  EXPECT_EQ(Dirty[wMetronom], 0);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(WindowLines(wGrammar), "RND\ngram#1[1] S --> _mm(120) A B\ngram#1[2] A --> a\ngram#1[3] B --> b\n");
  // The next compilation writes the tempo line again, from the metronome as it then
  // stands: the rule's own tempo is applied again when the rule is encoded.
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(120.0000) _striated\ngram#1[1] S --> _mm(120) A B\ngram#1[2] A --> a\n"
                                   "gram#1[3] B --> b\n");
  // Without a tempo in its rules, the grammar takes the dialog's.
  SetGrammar("RND\r_mm(120.0000) _striated\rS --> A B\rA --> a\rB --> b\r");
  ASSERT_EQ(CompileGrammar(1), OK);
  QMActivateWindow(-10, wMetronom);
  SetField(nullptr, wMetronom, 1, "90");
  Dirty[wMetronom] = 1;
  ASSERT_EQ(QMActivateWindow(-10, wData), OK);
  ASSERT_EQ(CompileGrammar(1), OK);
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(90.0000) _striated\ngram#1[1] S --> A B\ngram#1[2] A --> a\n"
                                   "gram#1[3] B --> b\n");
}

}  // namespace
