// The decisions document: the steps of a derivation and a copy of the grammar, read
// back onto the decision stacks only when every step fits the compiled grammar.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/decisions_document.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_compiler.h"
#include "platform/files.h"
#include "platform/responder.h"
#include "tests/support/qm_test.h"

namespace {

// One decision: the subgrammar, the rule in it and the position where it was applied. The
// defaulted equality lets whole vectors of steps be compared.
struct Step {
  int32_t gram, rule, pos;
  bool operator==(const Step&) const = default;
};

class DecisionsDocument : public QmTest {
 protected:
  // The alphabet is put both in its window and in the file that the first line of kGrammar names,
  // because one load resets the project and then expects the same alphabet in the window. Failures
  // noted during the set-up are taken away here, so the tests count only their own.
  void SetUp() override {
    QmTest::SetUp();
    std::ofstream(At("-ho.t"), std::ios::binary) << "a b c\r";
    TEH[wAlphabet]->SetText("a b c\r");
    Compile(kGrammar);
    TakeFailures();
  }
  // Subgrammar 1 has three rules and subgrammar 2, after the dashes, has one. The refused steps
  // further down depend on these counts.
  static constexpr const char* kGrammar = "-ho.t\rS --> A A\rA --> a\rA --> b\r-----\rb --> c\r";
  static void Compile(const std::string& text) {
    TEH[wGrammar]->SetText(text);
    ASSERT_EQ(CompileGrammar(1), OK);
  }
  std::string At(const std::string& name) const { return sandbox + "/work/" + name; }
  // Replaces the steps on the three parallel stacks. ProduceStackDepth is set last and tells Steps
  // how many entries to read, so an empty list stands for no decisions even though old entries
  // stay in the stacks.
  static void SetSteps(const std::vector<Step>& steps) {
    ASSERT_EQ(MakeComputeSpace(200), OK);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      (*p_MemGram)[i] = steps[i].gram;
      (*p_MemRul)[i] = steps[i].rule;
      (*p_MemPos)[i] = steps[i].pos;
    }
    ProduceStackDepth = static_cast<int32_t>(steps.size());
  }
  static std::vector<Step> Steps() {
    std::vector<Step> out;
    for (int32_t i = 0; i < ProduceStackDepth; ++i) out.push_back({(*p_MemGram)[i], (*p_MemRul)[i], (*p_MemPos)[i]});
    return out;
  }
  plat::Reply File(const std::string& name) const {
    plat::Reply r;
    r.path = At(name);
    return r;
  }
  // The file chosen in the open dialog, before any other prompt of the load.
  void ExpectOpen(const std::string& name) { responder.Expect(plat::PromptKind::OpenFile, "", File(name)); }
  int Load(const std::string& name, int withgrammar) {
    ExpectOpen(name);
    return LoadDecisions(withgrammar);
  }
  // Builds a document by hand: a header, the compile date, then the number of steps and three
  // numbers for each step. The date is that of the current compilation, so the load does not ask
  // about a changed grammar.
  static std::string Document(const std::string& steps) {
    return "END\r// Quelmor version QM2.9.8\r// File saved as 'dec'.\r" + std::to_string(CompileDate) + "\r" + steps;
  }
  // A derivation that kGrammar allows: S at 0 becomes A A, the second A, at position 2, becomes b
  // by rule 3, and subgrammar 2 turns that b into c. Positions go up by two for each symbol.
  const std::vector<Step> kSteps = {{1, 1, 0}, {1, 3, 2}, {2, 1, 2}};
};

TEST_F(DecisionsDocument, TheStepsComeBackWithTheirGrammar) {
  SetSteps(kSteps);
  const std::string grammar = WindowText(wGrammar);   // as the compiler wrote it
  responder.Expect(plat::PromptKind::SaveFile, "", File("dec"));
  ASSERT_EQ(SaveDecisions(), 1);
  const std::string doc = Slurp(At("dec"));
  const std::string head = "END\r// Quelmor version QM2.9.8\r// File saved as 'dec'. Date:";
  EXPECT_EQ(doc.rfind(head, 0), 0u) << doc;
  // Skips the date of saving, which changes from run to run, so that the comparison starts at the
  // compile date.
  const std::size_t steps = doc.find('\r', head.size()) + 1;
  EXPECT_EQ(doc.substr(steps, doc.find("// Quelmor", steps) - steps),
            std::to_string(CompileDate) + "\r3\r1\r1\r0\r1\r3\r2\r2\r1\r2\r");
  EXPECT_NE(doc.find("\r// Quelmor version QM2.9.8\r// Grammar file saved as 'dec'."), std::string::npos) << doc;
  EXPECT_EQ(doc.substr(doc.size() - grammar.size()), grammar);

  // Read back into the same compilation: the steps, complete.
  SetSteps({{1, 1, 0}});
  // The flag and the stacks are first given other values, so that the checks below pass only if
  // the load sets them.
  CompleteDecisions = 0;
  EXPECT_EQ(Load("dec", 0), 1);
  EXPECT_EQ(Steps(), kSteps);
  EXPECT_EQ(CompleteDecisions, 1);

  // Another compilation: kept with its own grammar when the user says No.
  Compile(std::string(kGrammar) + "A --> c\r");
  // The rule added above falls after the dashes and becomes rule 2 of subgrammar 2. All three
  // steps still fit, so only the changed compilation raises the question.
  SetSteps({});
  ExpectOpen("dec");
  responder.ExpectQuestion("Grammar may have changed.\rLoad old version from decision file", 2);
  responder.ExpectAlert("Non-matching grammars may yield unpredictable results. (Including bomb)");
  EXPECT_EQ(LoadDecisions(0), 1);
  EXPECT_EQ(Steps(), kSteps);

  // Yes: the project is reset and the copy of the grammar is loaded and compiled.
  SetSteps({});
  ExpectOpen("dec");
  responder.ExpectQuestion("Grammar may have changed.\rLoad old version from decision file", 1);
  // Reads the compile date kept in the document; stol stops at the return after it. After the
  // reload CompileDate must equal this date again, although the grammar has just been compiled
  // anew.
  const long saved = std::stol(doc.substr(steps));
  EXPECT_EQ(LoadDecisions(0), 1);
  EXPECT_EQ(Steps(), kSteps);
  EXPECT_EQ(WindowText(wGrammar), grammar);
  EXPECT_EQ(U8(WindowText(wAlphabet)), "a b c\r");
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(CompileDate, saved);
  EXPECT_TRUE(TakeFailures().empty());
}

// Each case breaks one limit of kGrammar: there is no subgrammar 3, no rule 4 in subgrammar 1 and
// no rule 0, and a position can be neither odd nor negative. In the second case step 1 is valid,
// which shows that a good beginning is not kept when a later step fails.
TEST_F(DecisionsDocument, AStepTheGrammarLacksIsRefused) {
  const struct {
    const char* steps;
    const char* alert;
  } cases[] = {
      {"1\r3\r1\r0\r", "Step 1 of ‘dec’ (subgrammar 3, rule 1, position 0) does not match the grammar: the decisions "
                       "were not loaded"},
      {"2\r1\r1\r0\r1\r4\r0\r", "Step 2 of ‘dec’ (subgrammar 1, rule 4, position 0) does not match the grammar: the "
                                "decisions were not loaded"},
      {"1\r2\r0\r0\r", "Step 1 of ‘dec’ (subgrammar 2, rule 0, position 0) does not match the grammar: the decisions "
                       "were not loaded"},
      {"1\r1\r1\r3\r", "Step 1 of ‘dec’ (subgrammar 1, rule 1, position 3) does not match the grammar: the decisions "
                       "were not loaded"},
      {"1\r1\r1\r-2\r", "Step 1 of ‘dec’ (subgrammar 1, rule 1, position -2) does not match the grammar: the "
                        "decisions were not loaded"},
  };
  SetSteps(kSteps);
  for (const auto& c : cases) {
    std::ofstream(At("dec"), std::ios::binary) << Document(c.steps);
    ExpectOpen("dec");
    responder.ExpectAlert(c.alert);
    EXPECT_EQ(LoadDecisions(0), 0) << c.steps;
    EXPECT_EQ(Steps(), kSteps) << c.steps;
    // Looked at and cleared in each turn, so that a prompt that went wrong is reported with its
    // own document.
    EXPECT_TRUE(responder.Problems().empty()) << c.steps;
    responder.Clear();
  }
  EXPECT_EQ(TakeFailures().size(), std::size(cases));
}

TEST_F(DecisionsDocument, ADocumentCutOrMalformedChangesNothing) {
  const std::string whole = Document("2\r1\r1\r0\r1\r2\r2\r");
  std::vector<std::string> docs = {"", Document("-1\r"), Document("1000000\r1\r1\r0\r"), Document("1\r1\rx\r0\r"),
                                   Document("1\r1\r1\r0.5\r")};
  // Adds the document cut after each return except the last, where it would be whole. It has 11
  // returns, which gives 10 cut documents, from "END" alone to one that lacks only the position of
  // step 2.
  for (std::size_t at = 0; (at = whole.find('\r', at)) != std::string::npos; ++at)
    if (at + 1 < whole.size()) docs.push_back(whole.substr(0, at + 1));
  SetSteps(kSteps);
  // All the documents but the empty one begin with END, so a load that set this flag before it had
  // read the steps would be caught.
  CompleteDecisions = 0;
  for (const std::string& doc : docs) {
    std::ofstream(At("dec"), std::ios::binary) << doc;
    ExpectOpen("dec");
    responder.ExpectAlert("Can't read decision file…");
    EXPECT_EQ(LoadDecisions(0), 0) << doc;
    EXPECT_EQ(Steps(), kSteps) << doc;
    EXPECT_EQ(CompleteDecisions, 0);
    EXPECT_TRUE(responder.Problems().empty()) << doc;
    responder.Clear();
  }
  // The alert has no file name, but the failure noted beside it does.
  EXPECT_EQ(U8(TakeFailures().back()), "Can't read decision file ‘dec’");
  // A newer version is read only when the user says so.
  std::ofstream(At("dec"), std::ios::binary)
      << "// Quelmor version QM3.0\r// File saved as 'dec'.\r" << CompileDate << "\r1\r1\r1\r0\r";
  ExpectOpen("dec");
  responder.ExpectQuestion(
      "File ‘dec’ was created with a version of QM2 more recent than QM2.9.8. Try to read it anyway (risky)", 1);
  EXPECT_EQ(LoadDecisions(0), 0);
  EXPECT_EQ(Steps(), kSteps);
  // Without "END" the decisions are of a derivation that was running.
  std::ofstream(At("dec"), std::ios::binary) << whole.substr(4);
  // The first four characters, END and its return, were dropped. The date still matches the
  // compilation, so no question comes up and both steps are loaded.
  EXPECT_EQ(Load("dec", 0), 1);
  EXPECT_EQ(CompleteDecisions, 0);
  EXPECT_EQ(Steps(), (std::vector<Step>{{1, 1, 0}, {1, 2, 2}}));
}

TEST_F(DecisionsDocument, SavingKeepsTheFormerDocumentWhenAWriteFails) {
  SetSteps(kSteps);
  responder.Expect(plat::PromptKind::SaveFile, "", File("dec"));
  ASSERT_EQ(SaveDecisions(), 1);
  const std::string former = Slurp(At("dec"));
  // Different steps from those already saved, so that a document replaced even in part would not
  // equal the former one.
  SetSteps({{1, 1, 0}});
  responder.Expect(plat::PromptKind::SaveFile, "", File("dec"));
  // Answer 2 goes on with the replacement here, unlike the question about the grammar, where 2
  // keeps things as they are.
  responder.ExpectQuestion("“dec” already exists. Do you want to replace it?", 2);
  plat::FailWritesAfter(80);
  responder.ExpectAlert("Error saving ‘dec’");
  EXPECT_EQ(SaveDecisions(), 0);
  // Ends the failing of writes, which would otherwise stay on after this save.
  plat::FailWritesAfter(-1);
  EXPECT_EQ(Slurp(At("dec")), former);
  EXPECT_EQ(TakeFailures().size(), 1u);
}

}  // namespace
