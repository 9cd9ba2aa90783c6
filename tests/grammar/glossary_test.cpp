// The glossary compiler and the update that loads and compiles the glossary before a task.

#include <fstream>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/document_loaders.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/glossary.h"
#include "grammar/grammar_compiler.h"
#include "grammar/terminals.h"
#include "grammar/variables.h"
#include "scripts/script_line.h"
#include "tests/support/qm_test.h"

namespace {

class Glossary : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
    Grammar("S --> X Y\r");
  }
  // The grammar, compiled; the Trace window is emptied after its compilation.
  static void Grammar(const std::string& utf8) {
    TEH[wGrammar]->SetText(MR(utf8));
    ASSERT_EQ(CompileGrammar(1), OK);
    TEH[wTrace]->SetText("");
  }
  // The Glossary window's text, as if typed: the glossary counts as loaded.
  static void Define(const std::string& utf8) {
    TEH[wGlossary]->SetText(MR(utf8));
    LoadedGl = 1;
    CompiledGl = 0;
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }
  static std::string MessageText() { return U8(WindowText(wMessage)); }
  // The symbols of an array by name, blank-separated; other pairs as "T<code>:<value>".
  static std::string Names(TokenArray a) {
    if (a == nullptr) return "null";
    std::string out;
    for (int32_t i = 0; i + 1 < HandleCount(a); i += 2) {
      const int32_t code = (*a)[i], value = (*a)[i + 1];
      if (code == -1 && value == -1) break;
      if (!out.empty()) out += ' ';
      if (code == T3 && value >= 0 && value < Jvok) out += *(*p_Vok)[value];
      else if (code == T4 && value >= 1 && value <= Jvar) out += *(*p_Var)[value];
      else out += "T" + std::to_string(code) + ":" + std::to_string(value);
    }
    return out;
  }
  static const SubgramRec& Sub() { return (*GlossGram.p_subgram)[1]; }
  static const RuleRec& Rule(int j) { return (*Sub().p_rule)[j]; }
  static int32_t Status(const char* name) {
    const int32_t i = FindVariable(name);
    return i > 0 ? (*p_VarStatus)[i] : -1;
  }
};

TEST_F(Glossary, BothFormsBecomeRulesOfOneSub1Subgrammar) {
  Define("QM2 script\r"
         "// Here the definitions\r"
         "Define X a b\r"
         "[the second]  Y --> c X\r"
         "Define |long name| c\r");
  ASSERT_EQ(CompileGlossary(), OK);
  EXPECT_EQ(Trace(), "");
  EXPECT_EQ(MessageText(), "Errors: 0");
  EXPECT_EQ(CompiledGl, 1);
  EXPECT_EQ(CompileOn, 0);
  ASSERT_EQ(GlossGram.number_gram, 1);
  EXPECT_EQ(Sub().type, SUB1type);
  EXPECT_EQ(Sub().seed, -1);
  ASSERT_EQ(Sub().number_rule, 3);
  // One record per non-empty line, and entry 0.
  EXPECT_EQ(HandleCount(Sub().p_rule), 4 + 1);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(Rule(j).operator_, 1) << j;
    EXPECT_EQ(Rule(j).mode, 1) << j;
    EXPECT_EQ(Rule(j).weight, 127) << j;
    EXPECT_EQ(Rule(j).currweight, 127) << j;
  }
  const std::vector<std::pair<std::string, std::string>> rules = {{"X", "a b"}, {"Y", "c X"}, {"long name", "c"}};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(Names(Rule(j).p_leftarg), rules[j - 1].first) << j;
    EXPECT_EQ(Names(Rule(j).p_rightarg), rules[j - 1].second) << j;
  }
  // The grammar's variables and the glossary's share one table.
  EXPECT_EQ(Status("X"), kVarInRightArg | kVarInGlossary | kVarInGlossaryRight);
  EXPECT_EQ(Status("Y"), kVarInRightArg | kVarInGlossary);
  EXPECT_EQ(Status("long name"), kVarInGlossary);
}

TEST_F(Glossary, ErrorsAreToldInTheTraceWindowAndFailTheCompilation) {
  const std::string summary = "\rError(s) in 'Glossary' window.\r\r";
  const struct {
    const char* what;
    const char* text;
    int errors;
    std::string trace;
  } cases[] = {
      {"a variable defined twice", "Define X a\rDefine X b\r", 1,
       "Can't accept multiple definitions of variable ‘X’ in glossary.\r" + summary},
      {"the arrow form prints its line", "X --> a\rX --> b\r", 1,
       "Can't accept multiple definitions of variable ‘X’ in glossary.\rX --> b\r" + summary},
      {"a variable in lower case", "Define x a b\r", 1,
       "Left argument in glossary must be a variable, starting with uppercase character or ‘|’. Can't make sense of "
       "‘x’…\r" + summary},
      {"more than a variable before the arrow", "X --> a\rZ junk --> b\r", 1,
       "Left argument in glossary may contain only a variable\rZ junk --> b\r" + summary},
      {"a definition that uses a variable defined nowhere", "X --> a W\rY --> V b W\r", 2,
       "\rUNDEFINED VARIABLES IN GLOSSARY:\rW V \r" + summary},
      {"a line that names no instruction", "X --> a\rX = b\r", 1, ">>> Script aborted on: X = b\r" + summary},
      {"errors are counted line by line", "Define x a\rX --> a\rY junk --> b\rX --> c\r", 3,
       "Left argument in glossary must be a variable, starting with uppercase character or ‘|’. Can't make sense of "
       "‘x’…\rLeft argument in glossary may contain only a variable\rY junk --> b\r"
       "Can't accept multiple definitions of variable ‘X’ in glossary.\rX --> c\r" + summary},
  };
  for (const auto& c : cases) {
    TEH[wTrace]->SetText("");
    Define(c.text);
    EXPECT_EQ(CompileGlossary(), ABORT) << c.what;
    EXPECT_EQ(Trace(), c.trace) << c.what;
    EXPECT_EQ(MessageText(), "Errors: " + std::to_string(c.errors)) << c.what;
    EXPECT_EQ(N_err, c.errors) << c.what;
    EXPECT_EQ(CompiledGl, 0) << c.what;
    EXPECT_EQ(CompileOn, 0) << c.what;
    EXPECT_EQ(GlossGram.p_subgram, nullptr) << c.what;
    // The glossary's bits are forgotten with it: a new compilation starts afresh.
    EXPECT_FALSE(Status("X") & kVarInGlossary) << c.what;
  }
}

TEST_F(Glossary, LinesRunOnlyAsGlossaryLines) {
  // A menu command's text in the glossary never runs the command.
  static int commands = 0;
  commands = 0;
  Hooks.DoCommand = [](int, int32_t) {
    ++commands;
    return OK;
  };
  Define("X --> a\rProduce items\r");
  EXPECT_EQ(CompileGlossary(), ABORT);
  EXPECT_EQ(commands, 0);
  EXPECT_EQ(Trace(), ">>> Script aborted on: Produce items\r\rError(s) in 'Glossary' window.\r\r");
  // Nor does an interaction's; in the Script window the same line is the command.
  CStringHandle line = nullptr;
  ASSERT_EQ(MystrcpyStringToHandle(&line, "Produce items"), OK);
  EXPECT_EQ(ExecScriptLine(nullptr, wInteraction, 0, 1, line, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(commands, 0);
  EXPECT_EQ(ExecScriptLine(nullptr, wScript, 0, 1, line, 0, nullptr, nullptr, nullptr), OK);
  EXPECT_EQ(commands, 1);
  MyDisposeHandle(&line);
}

TEST_F(Glossary, WithoutDefinitionsThereIsNoGlossaryGrammar) {
  Define("QM2 script\r// only a comment\r/* and another\racross lines */\r");
  EXPECT_EQ(CompileGlossary(), OK);
  EXPECT_EQ(CompiledGl, 1);
  EXPECT_EQ(GlossGram.p_subgram, nullptr);
  EXPECT_EQ(GlossGram.number_gram, 0);
  EXPECT_EQ(Trace(), "");
}

TEST_F(Glossary, AVariableTheGrammarDerivesIsAcceptedWithAWarning) {
  Grammar("S --> X\rX --> a\r");
  Define("X --> b\r");
  EXPECT_EQ(CompileGlossary(), OK);
  EXPECT_EQ(Trace(), "Variable ‘X’ is already derived in grammar. Probably a mistake.\r");
  EXPECT_EQ(Sub().number_rule, 1);
}

// Items read note names before variables: a name that reads as a note defines
// nothing, and the compiler says so for each, in the Trace window and in one alert.
TEST_F(Glossary, ANameThatReadsAsANoteDefinesNothing) {
  Define("C7 --> a b\rX --> c\rG7 --> b\r");
  responder.ExpectAlert(
      "These glossary variables are note names, which items read as notes, so their definitions are never used: C7 G7");
  EXPECT_EQ(CompileGlossary(), OK);
  EXPECT_EQ(Trace(),
            "‘C7’ is the name of a note, which items read as that note: the glossary's definition of it is never used\r"
            "‘G7’ is the name of a note, which items read as that note: the glossary's definition of it is never used\r");
  ASSERT_EQ(Sub().number_rule, 1);
  EXPECT_EQ(Names(Rule(1).p_leftarg), "X");
}

TEST_F(Glossary, TheGrammarIsCompiledFirst) {
  // A grammar with errors: no glossary.
  TEH[wGrammar]->SetText("A a\rB --> b\r");
  CompiledGr = 0;
  Define("X --> b\r");
  EXPECT_EQ(CompileGlossary(), 0);
  EXPECT_EQ(CompiledGl, 0);
  EXPECT_EQ(GlossGram.p_subgram, nullptr);
  // A grammar left uncompiled is compiled with it.
  TEH[wGrammar]->SetText("S --> X\r");
  CompiledGr = 0;
  Define("X --> b\r");
  EXPECT_EQ(CompileGlossary(), OK);
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(Gram.number_gram, 1);
  // Compiled already, it is not compiled again: the glossary alone.
  const long date = CompileDate;
  Define("X --> c\r");
  EXPECT_EQ(CompileGlossary(), OK);
  EXPECT_EQ(CompileDate, date);
}

TEST_F(Glossary, TheUpdateLoadsTheNamedGlossaryWhenNeeded) {
  // Nothing named and nothing typed: there is no glossary, and that counts as compiled.
  EXPECT_EQ(UpdateGlossary(), OK);
  EXPECT_EQ(CompiledGl, 1);
  EXPECT_EQ(LoadedGl, 0);

  // The grammar names one: it is loaded from the grammar's folder and compiled.
  std::ofstream(sandbox + "/work/-gl.song", std::ios::binary)
      << "// Quelmor version QM2.9.8\r// Glossary file saved as '-gl.song'. Date: today\rDefine X a b\rY --> c\r";
  Grammar("-gl.song\rS --> X Y\r");
  EXPECT_EQ(UpdateGlossary(), OK);
  EXPECT_EQ(LoadedGl, 1);
  EXPECT_EQ(CompiledGl, 1);
  EXPECT_EQ(U8(WindowText(wGlossary)), "Define X a b\rY --> c\r");
  EXPECT_EQ(FileName[wGlossary], std::string("-gl.song"));
  EXPECT_EQ(Sub().number_rule, 2);
  // Loaded already: the window is left as it is, and a compiled glossary as well.
  TEH[wGlossary]->SetText("Define X c\r");
  EXPECT_EQ(LoadGlossary(0, 0), 1);
  EXPECT_EQ(U8(WindowText(wGlossary)), "Define X c\r");
  EXPECT_EQ(UpdateGlossary(), OK);
  EXPECT_EQ(Sub().number_rule, 2);

  // The data names another one that is not there, and the user does not locate it.
  CompiledGl = LoadedGl = 0;
  TEH[wData]->SetText("-gl.gone\rX Y\r");
  plat::Reply cancel;
  cancel.cancelled = true;
  responder.Expect(plat::PromptKind::OpenFile, "", cancel);
  EXPECT_EQ(UpdateGlossary(), 0);
  EXPECT_EQ(CompiledGl, 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Locate ‘-gl.gone’ or other glossary file");
}

}  // namespace
