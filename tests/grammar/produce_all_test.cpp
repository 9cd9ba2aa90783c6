// Produce-all: every item of a grammar, or its templates, by the enumeration of its
// derivations.

#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/grammar_compiler.h"
#include "grammar/produce_all.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "grammar/tokens.h"
#include "platform/clock.h"
#include "platform/responder.h"
#include "tests/support/qm_test.h"

namespace {

// Fixture for the enumeration: with AllItems set, ProduceItems derives every item instead of one,
// after asking its questions. A test writes a grammar, queues the answers in the order in which
// they are asked, then compares the Data window, whose lines also show the order of the
// derivations.
class ProduceAllItems : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
    AllItems = 1;
  }
  void TearDown() override {
    AllItems = 0;
    QmTest::TearDown();
  }
  void Grammar(const std::string& text) {
    TEH[wGrammar]->SetText(MR(text));
    // Marks the new text as not compiled; otherwise the rules of the grammar before it could still
    // be in use.
    CompiledGr = 0;
  }
  // The questions of an enumeration of items: every subgrammar, and the repetition check.
  void Asks(int discard = 1) {
    responder.ExpectQuestion("Try all rules", 1);
    responder.ExpectQuestion("Discard repeated items", discard);
  }
};

TEST_F(ProduceAllItems, EveryItemOnce) {
  Grammar("S --> A B\rA --> a\rA --> b\rB --> c\rB --> a\r");
  Asks();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a c\na a\nb c\nb a\n");
  EXPECT_EQ(ItemNumber, 0);
  EXPECT_EQ(AllOn, 0);
  // Without the check, every derivation prints its item, repeated or not.
  TEH[wData]->SetText("");
  Asks(2);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  // Each of the four items has two derivations. The first four lines rewrite A first, the last
  // four B first: B --> c gives a c and b c, then B --> a gives a a and b a.
  EXPECT_EQ(WindowLines(wData), "a c\na a\nb c\nb a\na c\nb c\na a\nb a\n");
}

TEST_F(ProduceAllItems, TwoRulesTwoItems) {
  Grammar("S --> a\rS --> b\r");
  Asks();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a\nb\n");
}

TEST_F(ProduceAllItems, TheSubgrammarsOfTheEnumeration) {
  // Two subgrammars, the enumeration in the first only: the second derives as usual.
  Grammar("S --> A A\r-----\rORD\rA --> a\rA --> b\r");
  // Answer 2 declines the enumeration of all subgrammars and leads to the question for the last
  // one to include.
  responder.ExpectQuestion("Try all rules", 2);
  plat::Reply one;
  one.item = 1;
  one.text = "1";
  responder.Expect(plat::PromptKind::TextEntry, "Last grammar in which", one);
  responder.ExpectQuestion("Discard repeated items", 1);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a a\n");
  // All of them: the ORD subgrammar takes its first rule only.
  TEH[wData]->SetText("");
  Asks();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  EXPECT_EQ(WindowLines(wData), "a a\n");
  // Cancelled.
  responder.ExpectQuestion("Try all rules", 3);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
}

TEST_F(ProduceAllItems, WeightsAndFlagsGoBackWithEachBranch) {
  // The rule used once in a branch loses its weight there, and only there.
  Grammar("S --> X X\r<1-1> X --> a\rX --> b\r");
  Asks();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  // With a for the first X the weight drops from 1 to 0, so the second can only be b. With b for
  // the first the weight is 1 again, and both b a and b b follow; a a would need the rule twice.
  EXPECT_EQ(WindowLines(wData), "a b\nb a\nb b\n");
  // A flag that one branch raises is down again in the next one.
  TEH[wData]->SetText("");
  Grammar("S --> X Y\r/f=0/ X --> a /f+1/\r/f=0/ Y --> b\rY --> c\r");
  Asks();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  // Rewriting X first raises f to 1, which blocks Y --> b and leaves a c. Rewriting Y first needs
  // f back at 0: then Y --> b applies and a b appears.
  EXPECT_EQ(WindowLines(wData), "a c\na b\n");
}

TEST_F(ProduceAllItems, ASubstitutionSubgrammarIsRefused) {
  for (const char* type : {"SUB", "SUB1", "POSLONG"}) {
    TEH[wData]->SetText("");
    Grammar(std::string(type) + "\rS --> a\r");
    Asks();
    responder.ExpectAlert("Can't produce all items in a ‘SUB’ or ‘SUB1’ or ‘POSLONG’ subgrammar");
    EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK) << type;
    EXPECT_EQ(WindowLines(wData), "") << type;
    EXPECT_TRUE(responder.Problems().empty()) << type;
    CompiledGr = 0;
  }
}

TEST_F(ProduceAllItems, AnEndlessGrammarStopsAtTheBuffer) {
  // Every item within the buffer the user keeps, the question asked once.
  Grammar("S --> a S\rS --> b\r");
  // A symbol takes two words and the end pair two more, so 12 leaves room for five symbols.
  DeftBufferSize = BufferSize = 12;
  Asks();
  responder.ExpectQuestion("Buffer limit reached. Expand buffer and continue", 1);
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  // S --> a S is tried first, so the derivation goes as deep as the buffer allows. A sixth symbol
  // would need 14 words and is refused; S --> b then closes a a a a b, and the shorter items
  // follow on the way back.
  EXPECT_EQ(WindowLines(wData), "a a a a b\na a a b\na a b\na b\nb\n");
  EXPECT_EQ(UseBufferLimit, 0);
  EXPECT_EQ(BufferSize, 12);
}

TEST_F(ProduceAllItems, ADerivationComingBackIsNotFollowedAgain) {
  Grammar("S --> A\rA --> B\rB --> A\rB --> b\r");
  Asks();
  EXPECT_EQ(ProduceItems(wStartString, 0, 0, nullptr), OK);
  // After S, A and B, the rule B --> A gives a string already passed, so only B --> b leads on.
  EXPECT_EQ(WindowLines(wData), "b\n");
}

// Answers every prompt by its default; the buffer's question takes two seconds.
class SlowResponder : public plat::Responder {
 public:
  plat::Reply Respond(const plat::Prompt& p) override {
    seen.push_back(U8(p.text));
    if (p.text.find("Buffer limit") != std::string::npos) plat::AdvanceClock(2000000);
    return plat::DefaultReply(p);
  }
  std::vector<std::string> seen;
};

TEST_F(ProduceAllItems, TheTimeLimitHoldsForTheWholeEnumeration) {
  Grammar("S --> a S\rS --> b\r");
  // ProduceAll is called directly here, so the grammar must be compiled beforehand.
  ASSERT_EQ(CompileGrammar(1), OK);
  DeftBufferSize = BufferSize = 12;
  LimCompute = 1;
  TimeMax = 1000;
  SlowResponder slow;
  plat::SetResponder(&slow);
  TokenArray buffer = nullptr;
  ASSERT_EQ(CreateBuffer(&buffer), OK);
  // The result is kept until the responder, the buffer and the limit are put back; slow is a local
  // object and must not stay installed after the test.
  const int r = ProduceAll(&Gram, &buffer, 0);
  plat::SetResponder(&responder);
  MyDisposeHandle(&buffer);
  LimCompute = 0;
  EXPECT_EQ(r, ABORT);
  EXPECT_EQ(slow.seen, (std::vector<std::string>{"Try all rules\rin all grammars ?",
                                                 "Discard repeated items\r(May take time…) ?",
                                                 "Buffer limit reached. Expand buffer and continue ?",
                                                 "Max time elapsed!"}));
  // The buffer's question comes at a a a a S, before a first item is finished, so nothing has been
  // printed when the time is up.
  EXPECT_EQ(WindowLines(wData), "");
}

class TemplatesOfAGrammar : public ProduceAllItems {
 protected:
  void SetUp() override {
    ProduceAllItems::SetUp();
    // Templates are asked for by the third argument of ProduceItems, so the enumeration switch is
    // turned off again.
    AllItems = 0;
  }
};

TEST_F(TemplatesOfAGrammar, OfATwoRuleGrammar) {
  Grammar("S <-> /2 A A\rA <-> a\r");
  EXPECT_EQ(ProduceItems(wStartString, 0, 1, nullptr), OK);
  // In a template each symbol becomes an underscore and /2 is written *1/2, so /2 A A gives *1/2
  // __.
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1] S <-> /2 A A\ngram#1[2] A <-> a\n"
            "------------\nTEMPLATES:\n[1] *1/2 __\n------------\n\n");
  EXPECT_EQ(Gram.hastemplates, 1);
  // Made again, they replace those made before.
  responder.ExpectQuestion("Save changes", 2);
  EXPECT_EQ(ProduceItems(wStartString, 0, 1, nullptr), OK);
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1] S <-> /2 A A\ngram#1[2] A <-> a\n"
            "------------\nTEMPLATES:\n[1] *1/2 __\n------------\n\n");
  EXPECT_EQ(WindowLines(wData), "");
}

TEST_F(TemplatesOfAGrammar, UpToTheLastStructuralSubgrammar) {
  Grammar("S <-> /2 X\rS <-> X X\r-----\rX <-> a\rX <-> b\r");
  EXPECT_EQ(ProduceItems(wStartString, 0, 1, nullptr), OK);
  EXPECT_EQ(WindowLines(wGrammar),
            "RND\n_mm(60.0000) _striated\ngram#1[1] S <-> /2 X\ngram#1[2] S <-> X X\n-----\nRND\n"
            "gram#2[1] X <-> a\ngram#2[2] X <-> b\n"
            "------------\nTEMPLATES:\n[1] *1/2 _\n[2] *1/1 __\n------------\n\n");
  // The second subgrammar has no structural rule, so X is not rewritten for the templates: each
  // rule of the first gives one, with *1/1 where no /2 stands.
  EXPECT_EQ(LastStructuralSubgrammar(), 1);
  EXPECT_EQ(StructuralRule(1, 1), 1);
  EXPECT_EQ(StructuralRule(1, 2), 0);
}

TEST_F(TemplatesOfAGrammar, AGrammarWithoutStructureNeedsNone) {
  Grammar("S <-> A A\rA <-> a\r");
  responder.ExpectAlert("This grammar has no structural rules");
  EXPECT_EQ(ProduceItems(wStartString, 0, 1, nullptr), OK);
  EXPECT_EQ(WindowLines(wGrammar), "RND\n_mm(60.0000) _striated\ngram#1[1] S <-> A A\ngram#1[2] A <-> a\n");
  // Not a true grammar: told why.
  CompiledGr = 0;
  Grammar("S --> /2 a\r");
  responder.ExpectAlert("Not a true QM grammar");
  EXPECT_EQ(ProduceItems(wStartString, 0, 1, nullptr), OK);
}

TEST_F(TemplatesOfAGrammar, StructuralSigns) {
  // A rule counts as structural through signs on its right side, such as +, ; or /2. Braces don't
  // count, nor does /2 in a <-- rule or when it stands on both sides.
  const struct {
    const char* rule;
    int structural;
  } cases[] = {{"S <-> a + b", 1}, {"S <-> a ; b", 1}, {"S <-> /2 a", 1}, {"S <-> \\2 a", 1},
               {"S <-> a b", 0},   {"S <-> {a, b}", 0}, {"S <-- /2 a", 0}, {"S <-> (= a) (: a)", 1},
               {"/2 S <-> /2 a", 0}};
  for (const auto& c : cases) {
    Grammar(std::string(c.rule) + "\r");
    CompiledGr = 0;
    ASSERT_EQ(CompileGrammar(1), OK) << c.rule;
    EXPECT_EQ(StructuralRule(1, 1), c.structural) << c.rule;
  }
}

}  // namespace
