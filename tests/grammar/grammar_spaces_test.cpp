/*
 * Checks how the tables for the grammar, glossary, variables, flags and scripts are sized, filled,
 * reset and released. Several tests put text in the grammar window, let GetGrammarSpace() size the
 * tables from it, then build rules by hand with the helpers below instead of running the compiler.
 * Tables and counters are globals shared by the calls under test, so the order of releases
 * matters: variables and scripts have their own release calls, and a test comparing MemoryUsed
 * must make them too.
 */
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/memory.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/flags.h"
#include "grammar/grammar_spaces.h"
#include "grammar/k_parameters.h"
#include "grammar/variables.h"
#include "platform/memory.h"
#include "platform/text_engine.h"
#include "scripts/script_lines.h"
#include "tests/support/qm_test.h"

namespace {

using GrammarSpaces = QmTest;

// Words come as code and value pairs, and the two extra words hold the closing pair of end marks:
// {T4, 1} becomes T4, 1, kEndMark, kEndMark.
TokenArray Tokens(std::initializer_list<int32_t> words) {
  TokenArray h = GiveSpaceFor<int32_t>(static_cast<int64_t>(words.size()) + 2);
  int32_t i = 0;
  for (int32_t w : words) (*h)[i++] = w;
  (*h)[i] = (*h)[i + 1] = kEndMark;
  return h;
}

// The length includes the terminating zero, so "flag" takes five bytes.
CStringHandle Name(const char* s) {
  const auto n = static_cast<Size>(std::strlen(s) + 1);
  CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(n));
  std::memcpy(*h, s, static_cast<std::size_t>(n));
  return h;
}

// Puts a new element in front of next, so Flag(1, Flag(2, nullptr)) is the list 1, 2.
Hdl<FlagOp> Flag(int32_t flag, Hdl<FlagOp> next) {
  Hdl<FlagOp> op = GiveSpaceFor<FlagOp>(1);
  **op = FlagOp{};
  (*op)->flag = flag;
  (*op)->next = next;
  return op;
}

// The context holds the given token handle itself, not a copy, so the array must not be disposed
// of separately.
Hdl<RemoteContext> Context(int32_t positive, TokenArray tokens) {
  Hdl<RemoteContext> c = GiveSpaceFor<RemoteContext>(1);
  (*c)->positive = positive;
  (*c)->p_context = tokens;
  return c;
}

void SetGrammarText(const std::string& utf8) { TEH[wGrammar]->SetText(MR(utf8)); }

// Rule tables for every subgrammar the pre-scan made room for, as the compiler makes them.
void MakeRuleTables(GramRec* gram, int32_t subgrams) {
  // Subgrammars are numbered from 1; entry 0 gets no rule table.
  for (int32_t i = 1; i <= subgrams; ++i) {
    SubgramRec& sub = (*gram->p_subgram)[i];
    // Rules are numbered from 1 as well, hence the extra entry. MaxRul must be set before this
    // point, because it sizes every table.
    sub.p_rule = GiveSpaceFor<RuleRec>(MaxRul + 1);
    for (int32_t j = 0; j <= MaxRul; ++j) (*sub.p_rule)[j] = RuleRec{};
    sub.seed = -1;
  }
  // GetGrammarSpace() leaves number_gram at 0, so it has to be set here once the tables exist.
  gram->number_gram = subgrams;
}

TEST_F(GrammarSpaces, PrescanCountsSubgrammarsAndRules) {
  // Here rules is the largest count in one subgrammar, not the total, and a mode line such as RND
  // counts as one. In the fourth text ORD and S make 2, the three A lines make 3 and LIN makes 1,
  // so the result is 3. A row of hyphens that closes a TIMEPATTERNS or TEMPLATES section starts no
  // subgrammar.
  struct Case {
    const char* text;
    int32_t subgrams, rules;
  } cases[] = {
      {"", 1, 0},
      {"-gr.demo\r-ho.demo\rRND\rS --> A B\rA --> a\r", 1, 3},
      // Header lines once a rule was counted are rules to the pre-scan.
      {"S --> A\r-ho.late\r", 1, 2},
      {"ORD\rS --> A\r-----\rA --> a\rA --> b\rA --> c\r------------\rLIN\r", 3, 3},
      {"S --> A\rDATA:\rA B C\rX --> Y\r", 1, 1},
      {"S --> A\rCOMMENT:\r-----\rX --> Y\r", 1, 1},
      {"TIMEPATTERNS:\rt1 = 1/2\r--------\rS --> A\r", 1, 1},
      {"S --> A\rTEMPLATES:\r[1] ?1 ?1\r-----\r-----\rB --> C\r", 2, 1},
      {"-A --> B-\r-\rB --> C\r", 2, 1},
      // Comments, comment lines, a continuation and a remark line.
      {"/* a comment\rover two lines */\r// a comment line\rS --> A ¬\rB\r[remark]\r", 1, 2},
      {"S --> A\r\n\r\nB --> C\r\n", 1, 2},
      // Typographic dashes read as hyphens.
      {"S --> A\r–––––\rB --> C\r", 2, 1},
  };
  for (const Case& c : cases) {
    // Drops the tables of the previous case, so the counts below come from this text alone.
    ASSERT_EQ(ReleaseGrammarSpace(), OK);
    SetGrammarText(c.text);
    ASSERT_EQ(GetGrammarSpace(), OK) << c.text;
    EXPECT_EQ(MaxGram, c.subgrams) << c.text;
    EXPECT_EQ(MaxRul, c.rules) << c.text;
    EXPECT_EQ(Gram.number_gram, 0);
    // One entry more than the count, because subgrammars start at index 1. The pre-scan only makes
    // room: no entry, not even 0, has rules yet.
    ASSERT_EQ(HandleCount(Gram.p_subgram), c.subgrams + 1);
    for (int32_t i = 0; i <= c.subgrams; ++i) {
      EXPECT_EQ((*Gram.p_subgram)[i].number_rule, 0);
      EXPECT_EQ((*Gram.p_subgram)[i].p_rule, nullptr);
    }
  }
}

// Hangs blocks on each kind of rule field and table used here, then compares MemoryUsed with its
// starting value, so a handle missed by the releases shows up as a difference.
TEST_F(GrammarSpaces, AllocationAndReleaseReturnTheMemory) {
  const int32_t start = MemoryUsed;
  SetGrammarText("-ho.demo\rRND\rS --> X Y\rX --> a\r-----\rORD\rY --> b\r");
  ASSERT_EQ(GetGrammarSpace(), OK);
  EXPECT_NE(p_Var, nullptr);
  EXPECT_EQ(MaxVar, 30);
  EXPECT_NE(p_Flagname, nullptr);
  EXPECT_EQ(MaxFlag, 8);
  EXPECT_NE(p_Script, nullptr);
  EXPECT_EQ(MaxScript, 8);
  ASSERT_EQ(MaxGram, 2);
  // RND and two rules make 3 in the first subgrammar; ORD and one rule make 2 in the second.
  ASSERT_EQ(MaxRul, 3);

  // Fill it the way the compiler and the encoder do.
  MakeRuleTables(&Gram, MaxGram);
  RuleRec& rule = (*(*Gram.p_subgram)[1].p_rule)[1];
  (*Gram.p_subgram)[1].number_rule = 2;
  rule.p_leftarg = Tokens({T4, 1});
  rule.p_rightarg = Tokens({T4, 2, T4, 3});
  rule.p_leftcontext = Context(1, Tokens({T3, 2}));
  rule.p_rightcontext = Context(0, Tokens({T3, 3, T3, 4}));
  rule.p_leftflag = Flag(1, Flag(2, nullptr));
  rule.p_rightflag = Flag(2, nullptr);
  (*(*Gram.p_subgram)[2].p_rule)[1].p_leftarg = Tokens({T4, 3});
  p_InitScriptLine = Name("Play 'C4'");
  InitThere = 2;

  // Twelve flags: the tables grow by half, as flag creation grows them.
  for (int32_t f = 1; f <= 12; ++f) {
    // Flags start at 1, so index MaxFlag is already outside the table: it grows at flag 8, to 12
    // entries, and again at flag 12. Both tables must grow together, since MaxFlag is read from
    // only one of them.
    if (f >= MaxFlag) {
      p_Flagname = IncreaseSpace(p_Flagname);
      p_Flag = IncreaseSpace(p_Flag);
      ASSERT_NE(p_Flagname, nullptr);
      MaxFlag = static_cast<int16_t>(HandleCount(p_Flagname));
    }
    (*p_Flagname)[f] = Name("flag");
    (*p_Flag)[f] = f;
    Jflag = f;
  }
  for (int32_t v = 1; v <= 3; ++v) (*p_Var)[v] = Name("X");
  Jvar = 3;
  (*p_Script)[0] = Name("Beep");
  // Script lines start at index 0, unlike flags and variables, so one line at 0 gives a count of
  // 1.
  Jscriptline = 1;
  // Both marks are set to show which release clears which: the grammar's clears CompiledGr, the
  // variables' clears CompiledGl.
  CompiledGr = CompiledGl = 1;
  N_err = 2;
  VoksInGrammar = 4;
  FirstTime = 1;
  Gram.truegrammar = Gram.hastemplates = Gram.hasprocedures = 1;

  ASSERT_EQ(ReleaseGrammarSpace(), OK);
  EXPECT_EQ(Gram.p_subgram, nullptr);
  EXPECT_EQ(p_InitScriptLine, nullptr);
  EXPECT_EQ(p_Flagname, nullptr);
  EXPECT_EQ(p_Flag, nullptr);
  for (int32_t value : {Gram.number_gram, Gram.truegrammar, Gram.hastemplates, Gram.hasprocedures, MaxGram, MaxRul,
                        N_err, VoksInGrammar, Jflag, static_cast<int32_t>(MaxFlag)})
    EXPECT_EQ(value, 0);
  EXPECT_EQ(CompiledGr, 0);
  EXPECT_EQ(InitThere, 0);
  EXPECT_EQ(FirstTime, 0);
  // The variables outlive the grammar; the glossary may still use them.
  EXPECT_EQ(Jvar, 3);
  EXPECT_EQ(CompiledGl, 1);

  ASSERT_EQ(ReleaseVariableSpace(), OK);
  EXPECT_EQ(CompiledGl, 0);
  EXPECT_EQ(p_Var, nullptr);
  EXPECT_EQ(p_VarStatus, nullptr);
  EXPECT_EQ(MaxVar + Jvar, 0);
  ASSERT_EQ(ReleaseScriptSpace(), OK);
  EXPECT_EQ(p_Script, nullptr);
  EXPECT_EQ(MemoryUsed, start);

  // Every release is safe on tables that were never made.
  EXPECT_EQ(ReleaseGrammarSpace(), OK);
  EXPECT_EQ(ReleaseGlossarySpace(), OK);
  EXPECT_EQ(ReleaseVariableSpace(), OK);
  EXPECT_EQ(ReleaseFlagSpace(), OK);
  EXPECT_EQ(ReleaseScriptSpace(), OK);
  EXPECT_EQ(MemoryUsed, start);
}

// Each variable carries one grammar bit and one glossary bit; only the glossary bit may go.
TEST_F(GrammarSpaces, GlossaryReleaseForgetsOnlyTheGlossary) {
  const int32_t start = MemoryUsed;
  ASSERT_EQ(GetVariableSpace(), OK);
  Jvar = 2;
  (*p_VarStatus)[1] = kVarInLeftArg | kVarInGlossary;
  (*p_VarStatus)[2] = kVarInRightArg | kVarInGlossaryRight;
  GlossGram.p_subgram = GiveSpaceFor<SubgramRec>(2);
  (*GlossGram.p_subgram)[0] = (*GlossGram.p_subgram)[1] = SubgramRec{};
  // No pre-scan runs in this test, so MaxRul is set by hand for MakeRuleTables().
  MaxRul = 2;
  MakeRuleTables(&GlossGram, 1);
  (*(*GlossGram.p_subgram)[1].p_rule)[1].p_leftarg = Tokens({T4, 1});
  (*(*GlossGram.p_subgram)[1].p_rule)[1].p_rightarg = Tokens({T3, 2, T3, 3});
  CompiledGl = 1;

  ASSERT_EQ(ReleaseGlossarySpace(), OK);
  EXPECT_EQ(GlossGram.p_subgram, nullptr);
  EXPECT_EQ(GlossGram.number_gram, 0);
  EXPECT_EQ(CompiledGl, 0);
  EXPECT_EQ((*p_VarStatus)[1], kVarInLeftArg);
  EXPECT_EQ((*p_VarStatus)[2], kVarInRightArg);
  ReleaseVariableSpace();
  EXPECT_EQ(MemoryUsed, start);

  // A table without room for subgrammar 1 is refused.
  Beta = 1;
  // A single entry is index 0 only.
  GlossGram.p_subgram = GiveSpaceFor<SubgramRec>(1);
  responder.ExpectAlert("Err. ReleaseGlossarySpace()");
  EXPECT_EQ(ReleaseGlossarySpace(), ABORT);
}

TEST_F(GrammarSpaces, DamagedFlagListStopsItsRelease) {
  const int32_t start = MemoryUsed;
  SetGrammarText("S --> A\r");
  ASSERT_EQ(GetGrammarSpace(), OK);
  MakeRuleTables(&Gram, 1);
  Jflag = 1;
  (*p_Flagname)[1] = Name("f");
  Hdl<FlagOp> bad = Flag(9, nullptr);   // flag 9 of a table holding one
  (*(*Gram.p_subgram)[1].p_rule)[1].p_leftflag = Flag(1, bad);
  Beta = 1;
  responder.ExpectAlert("Err. ReleaseGrammarSpace()");
  // The alert reports the damage, yet the release still returns OK and drops the subgrammar table.
  EXPECT_EQ(ReleaseGrammarSpace(), OK);
  Beta = 0;
  ReleaseVariableSpace();
  ReleaseScriptSpace();
  // The sound element is freed; the damaged one is left alone.
  EXPECT_EQ(Gram.p_subgram, nullptr);
  ASSERT_TRUE(plat::IsLiveBlock(reinterpret_cast<Handle>(bad)));
  EXPECT_EQ(MemoryUsed, start + MyGetHandleSize(bad));
}

TEST_F(GrammarSpaces, ShortageAndEmergencyAbort) {
  const int32_t start = MemoryUsed;
  // These tables are made first so that the forced failure falls on the subgrammar table.
  ASSERT_EQ(GetVariableSpace(), OK);
  ASSERT_EQ(GetFlagSpace(), OK);
  ASSERT_EQ(GetScriptSpace(), 1);
  plat::FailNextAllocations(1);   // the subgrammar table
  responder.ExpectAlert("ran out of memory");
  EXPECT_EQ(GetGrammarSpace(), ABORT);
  EXPECT_EQ(Gram.p_subgram, nullptr);
  ReleaseGrammarSpace();
  ReleaseVariableSpace();
  ReleaseScriptSpace();
  EXPECT_EQ(MemoryUsed, start);

  EmergencyExit = 1;
  responder.ExpectAlert("Out of memory. Save your work and exit");
  EXPECT_EQ(GetGrammarSpace(), ABORT);
}

TEST_F(GrammarSpaces, ResetVariablesKeepsTheOtherSidesBits) {
  EXPECT_EQ(ResetVariables(0), OK);   // no table yet
  ASSERT_EQ(GetVariableSpace(), OK);
  for (int32_t i = 0; i < MaxVar; ++i) (*p_VarStatus)[i] = 15;
  // Argument 0 clears the grammar's bits and 12 the glossary's; 5 is refused with 0 and changes
  // nothing.
  EXPECT_EQ(ResetVariables(5), 0);
  EXPECT_EQ((*p_VarStatus)[1], 15);
  EXPECT_EQ(ResetVariables(0), OK);
  EXPECT_EQ((*p_VarStatus)[0], 15);   // index 0 is not a variable
  EXPECT_EQ((*p_VarStatus)[1], kVarInGlossary | kVarInGlossaryRight);
  // Index 29 is the last of 30 entries, so the reset reaches the end of the table.
  EXPECT_EQ((*p_VarStatus)[29], kVarInGlossary | kVarInGlossaryRight);
  EXPECT_EQ(ResetVariables(12), OK);
  EXPECT_EQ((*p_VarStatus)[1], 0);

  // With the names gone but the status table still there, the answer is ABORT, whereas having
  // neither table was OK.
  MyDisposeHandle(&p_Var);
  EXPECT_EQ(ResetVariables(0), ABORT);
}

TEST_F(GrammarSpaces, CtrlinitBindsKParametersToRules) {
  for (int k = 1; k <= MAXPARAMCTRL; ++k) EXPECT_EQ(ParamValue[k], kNoParamValue);
  // No compiled grammar: nothing changes.
  ParamInit[3] = 40;
  ParamValue[3] = 7;
  EXPECT_EQ(Ctrlinit(), OK);
  EXPECT_EQ(ParamValue[3], 7);

  // The text only makes room for rules[1] to rules[3]; their K bindings are filled in by hand
  // below.
  SetGrammarText("<K3> S --> A\r_repeat(K5) A --> B\r<K9> B --> C\r");
  ASSERT_EQ(GetGrammarSpace(), OK);
  MakeRuleTables(&Gram, 1);
  SubgramRec& sub = (*Gram.p_subgram)[1];
  sub.number_rule = 3;
  RuleRec* rules = *sub.p_rule;
  rules[1].kweight = 3;
  rules[1].weight = rules[1].currweight = 127;
  rules[2].repeatcontrol = 5;
  rules[3].kweight = 9;
  rules[3].weight = rules[3].currweight = 127;
  ParamInit[5] = 4;
  // K3 takes 40 from ParamInit and passes it to both weights of rule 1; K5 passes 4 to the repeat
  // count of rule 2.
  EXPECT_EQ(Ctrlinit(), OK);
  EXPECT_EQ(ParamValue[3], 40);
  EXPECT_EQ(rules[1].weight, 40);
  EXPECT_EQ(rules[1].currweight, 40);
  EXPECT_EQ(rules[2].repeat, 4);
  // K9 has no value: it stays without one and binds nothing.
  EXPECT_EQ(ParamValue[9], kNoParamValue);
  EXPECT_EQ(rules[3].weight, 127);

  // number_gram beyond the table is held to the table.
  Gram.number_gram = 50;
  // The rule count is put beyond its table too: 90 against entries 0 to 3.
  sub.number_rule = 90;
  EXPECT_EQ(Ctrlinit(), OK);
}

}  // namespace
