#include <cstring>
#include <string>

#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/rule_weights.h"
#include "grammar/smart_cursor.h"
#include "grammar/time_patterns.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text_engine.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "tests/support/qm_test.h"

namespace {

using CompileCheckTest = QmTest;

bool PanelButtonActive(int item) {
  plat::ControlHandle control = nullptr;
  if (!plat::GetDialogItem(gpDialogs[wControlPannel], item, nullptr, &control, nullptr) || control == nullptr)
    return false;
  return plat::IsControlActive(control);
}

TEST_F(CompileCheckTest, CompilesWhatIsOutOfDateOnly) {
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText(MR("S --> A\r<10+1> A --> a\rTIMEPATTERNS:\rt1 = 1/2\r--\r"));
  Nature_of_time = 0;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompiledAl, 1);
  EXPECT_EQ(CompiledGr, 1);
  EXPECT_EQ(CompiledPt, 1);
  EXPECT_EQ(Jpatt, 1);
  EXPECT_EQ(Varweight, 1);   // ResetWeights is on
  EXPECT_EQ((*(*Gram.p_subgram)[1].p_rule)[2].currweight, 10);

  // Everything compiled: nothing is compiled again.
  const long date = CompileDate;
  (*(*Gram.p_subgram)[1].p_rule)[2].currweight = 3;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompileDate, date);
  EXPECT_EQ((*(*Gram.p_subgram)[1].p_rule)[2].currweight, 3);

  // A grammar made out of date is compiled again, its weights reset.
  CompiledGr = 0;
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_GT(CompileDate, date);
  EXPECT_EQ((*(*Gram.p_subgram)[1].p_rule)[2].currweight, 10);
}

TEST_F(CompileCheckTest, GrammarWithErrorsOrWithoutRules) {
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText("S --> A\rA a\r");
  CompiledGl = 1;
  EXPECT_EQ(CompileCheck(), 0);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(CompiledGl, 1);   // as it was before the call

  // No rule is no compiled grammar: the task that asked does not run.
  TEH[wGrammar]->SetText("-ho.alphabet\r// to be written\r");
  responder.ExpectAlert("Grammar is empty!");
  EXPECT_EQ(CompileCheck(), 0);
  EXPECT_EQ(CompiledGr, 0);
}

TEST_F(CompileCheckTest, ControlPanelFollowsTheCompilation) {
  ASSERT_EQ(ResetPannel(), OK);
  for (int item : {2, 4, 6, 11}) EXPECT_FALSE(PanelButtonActive(item)) << item;
  EXPECT_TRUE(PanelButtonActive(10));
  TEH[wGrammar]->SetText("S --> A\r");
  ASSERT_EQ(CompileCheck(), OK);
  for (int item : {4, 6, 11}) EXPECT_TRUE(PanelButtonActive(item)) << item;
  EXPECT_FALSE(PanelButtonActive(2));
}

TEST_F(CompileCheckTest, EndScriptLeavesOneLevel) {
  ScriptExecOn = 2;
  EXPECT_EQ(EndScript(), OK);
  EXPECT_EQ(ScriptExecOn, 1);
  EXPECT_EQ(EndScript(), OK);
  EXPECT_EQ(EndScript(), OK);
  EXPECT_EQ(ScriptExecOn, 0);
}

}  // namespace

namespace {

using CompileCheckOrder = QmTest;

// After the grammar changed, the check compiles the grammar (with its time patterns)
// and nothing else: the alphabet and the glossary, changed behind their flags' backs,
// would show it if they were compiled again.
TEST_F(CompileCheckOrder, AChangedGrammarIsTheOnlyThingCompiledAgain) {
  TEH[wAlphabet]->SetText("a b\r");
  TEH[wGrammar]->SetText(MR("S --> A X\rA --> a\rTIMEPATTERNS:\rt1 = 1/2\r--\r"));
  TEH[wGlossary]->SetText(MR("Define X b\r"));
  LoadedGl = 1;
  LoadedIn = 1;
  Nature_of_time = 0;
  ASSERT_EQ(CompileCheck(), OK);
  for (const int flag : {CompiledAl, CompiledGr, CompiledGl, CompiledIn, CompiledPt}) EXPECT_EQ(flag, 1);
  const int32_t terminals = Jvok;
  const long date = CompileDate;

  TEH[wAlphabet]->SetText("a b c d\r");
  TEH[wGlossary]->SetText(MR("Define X <<<\r"));
  TEH[wGrammar]->SetText(MR("S --> A X A\rA --> a\rTIMEPATTERNS:\rt1 = 1/2 t2 = 1/3\r--\r"));
  UpdateDirty(1, wGrammar);
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_GT(CompileDate, date);
  EXPECT_EQ(Jpatt, 2);
  EXPECT_EQ(Jvok, terminals);
  EXPECT_EQ(CompiledGl, 1);
  EXPECT_EQ(N_err, 0);
  // Everything compiled: nothing to do.
  const long again = CompileDate;
  EXPECT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompileDate, again);
  // An interaction loaded and not compiled is compiled, before the glossary.
  CompiledIn = 0;
  EXPECT_EQ(CompileCheck(), OK);
  EXPECT_EQ(CompiledIn, 1);
}

// A word found in a tree (read backwards in the suffix tree): the class of the node it
// ends on, or -1 when the tree does not hold its characters.
int ClassOf(const TreeNode& root, const std::string& word, int direction) {
  const TreeNode* node = &root;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char c = word[direction == 1 ? k : word.size() - 1 - k];
    Hdl<TreeArc> arc = node->firstArc;
    while (arc != nullptr && (*arc)->character != c) arc = (*arc)->next;
    if (arc == nullptr) return -1;
    node = *(*arc)->node;
  }
  return node->wordClass;
}

CStringHandle Word(const char* s) {
  CStringHandle h = GiveSpaceFor<char>(static_cast<int64_t>(std::strlen(s)) + 1);
  std::memcpy(*h, s, std::strlen(s) + 1);
  return h;
}

TEST_F(CompileCheckOrder, TheSmartCursorTreesHoldTheProjectsNames) {
  TEH[wAlphabet]->SetText("do re\r");
  TEH[wGrammar]->SetText(MR("S --> Phrase\rPhrase --> do re\r"));
  SmartCursor = 1;
  ASSERT_EQ(CompileCheck(), OK);
  for (const int direction : {1, -1}) {
    const TreeNode& tree = direction == 1 ? PrefixTree : SuffixTree;
    EXPECT_EQ(ClassOf(tree, "_goto", direction), kProcedureWord);
    EXPECT_EQ(ClassOf(tree, "_transpose", direction), kControlWord);
    EXPECT_EQ(ClassOf(tree, "re", direction), kTerminalWord);
    EXPECT_EQ(ClassOf(tree, "Phrase", direction), kVariableWord);
    EXPECT_EQ(ClassOf(tree, "Phras", direction), direction == 1 ? kNoWord : -1);   // an inner node
  }
  EXPECT_EQ(Window[wMessage]->visible, false);
  EXPECT_EQ(U8(*(*p_MessageMem)[Jmessage]), "Building tree automata for ‘smart cursor’");
  // A word added again takes its last class; a prefix of a word only marks the inner node.
  CStringHandle word = Word("Phrase");
  EXPECT_EQ(AddWordToTrees(word, kPatternWord), OK);
  EXPECT_EQ(ClassOf(PrefixTree, "Phrase", 1), kPatternWord);
  EXPECT_EQ(ClassOf(SuffixTree, "Phrase", -1), kPatternWord);
  CStringHandle prefix = Word("Phr");
  EXPECT_EQ(AddWordToTree(prefix, 1, kTerminalWord), OK);
  EXPECT_EQ(ClassOf(PrefixTree, "Phr", 1), kTerminalWord);
  EXPECT_EQ(ClassOf(PrefixTree, "Phrase", 1), kPatternWord);
  EXPECT_EQ(ClassOf(SuffixTree, "Phr", -1), -1);   // only the prefix tree was asked
  MyDisposeHandle(&word);
  MyDisposeHandle(&prefix);
  // Without the setting the trees are left as they are.
  SmartCursor = 0;
  CompiledGr = 0;
  TEH[wGrammar]->SetText(MR("S --> Motif\rMotif --> do\r"));
  ASSERT_EQ(CompileCheck(), OK);
  EXPECT_EQ(ClassOf(PrefixTree, "Motif", 1), -1);
}

}  // namespace
