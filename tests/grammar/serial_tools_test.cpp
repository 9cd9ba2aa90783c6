#include <string>
#include <vector>

#include "core/run_state.h"
#include "grammar/derivation_stacks.h"
#include "grammar/item_printer.h"
#include "grammar/k_parameters.h"
#include "grammar/rewriting.h"
#include "grammar/serial_tools.h"
#include "tests/grammar/grammar_fixture.h"
#include "tests/grammar/token_dump.h"

namespace {

// Items encoded from text, their fields rebuilt by the serial tools as the
// derivation does once an item is derived, and printed back.
class SerialTools : public GrammarTest {
 protected:
  void TearDown() override {
    ReleaseProduceStackSpace();
    GrammarTest::TearDown();
  }
  // Every field of the item from its start, as Compute applies the tools.
  static int ApplyAll(TokenArray* s, int replay = 0) {
    int level = 0;
    int32_t pos = 0;
    int r = OK;
    while (r == OK && level >= 0) r = Zouleb(s, &level, &pos, 0, 0, 0, replay, 0, -1);
    return r;
  }
  std::string Applied(const std::string& item, int tools) {
    TokenArray* s = Work(item);
    NeedZouleb = tools;
    EXPECT_EQ(ApplyAll(s), OK) << item;
    EXPECT_EQ(NeedZouleb, 0) << item;
    return Printed(s);
  }
  static std::string Sequence(Hdl<int32_t> h, int32_t n) {
    std::string out;
    for (int32_t i = 0; i < n; ++i) out += (i ? " " : "") + std::to_string((*h)[i]);
    return out;
  }
};

TEST_F(SerialTools, ToolsReorderTheChunksOfTheirField) {
  struct Case {
    const char* item;
    int tools;
    const char* result;
  } cases[] = {
      {"_retro a b c", 1, "c b a"},
      {"_rotate(1) a b c", 1, "b c a"},
      {"_rotate(-1) a b c", 1, "c a b"},
      {"_rotate(4) a b c", 1, "b c a"},
      // A prolongation moves with its symbol.
      {"_retro a _ b", 1, "b a _"},
      // A tempo sign keeps its place while the chunks around it move.
      {"_retro a /2 b c", 1, "c /2 b a"},
      // A retrograde inside a retrograde restores the inner order.
      {"_retro a b _retro c d", 2, "c d b a"},
      // The written order inside a rotation: the chunk it governs moves as one.
      {"_rotate(1) a b _ordseq c d", 2, "b c d a"},
      // A rotation by 0 goes like any tool.
      {"_rotate(0) a b", 1, "a b"},
      // Only the field of the tool is rotated; braces are rotated inside.
      {"{_rotate(1) a b c, d x y}", 1, "{b c a,d x y}"},
      {"_retro {a b} c", 1, "c{b a}"},
      // Without a tool the order is kept.
      {"a b {c d}", 0, "a b{c d}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Applied(c.item, c.tools), c.result) << c.item;
}

TEST_F(SerialTools, NestingOfAnyDepthIsRebuilt) {
  // 20,000 levels under one retrograde: every field of the nest is rebuilt inside
  // the one around it.
  constexpr int kDepth = 20000;
  const std::string open(kDepth, '{'), close(kDepth, '}');
  TokenArray* s = Work("_retro " + open + "b c" + close);
  NeedZouleb = 1;
  ASSERT_EQ(ApplyAll(s), OK);
  EXPECT_EQ(NeedZouleb, 0);
  EXPECT_TRUE(Printed(s) == open + "c b" + close);
  // A tool at every level: "_retro a {...}" 2,000 times, the retrograde inverted at
  // each, so that the braces come first at every other level.
  constexpr int kTools = 2000;
  std::string item, closing, expectedHead, expectedTail;
  for (int k = 0; k < kTools; ++k) {
    item += "_retro a {";
    closing += "}";
    expectedHead += k % 2 == 0 ? "{" : "a{";
  }
  for (int k = kTools - 1; k >= 0; --k) expectedTail += k % 2 == 0 ? "} a" : "}";
  s = Work(item + "b c" + closing);
  NeedZouleb = kTools;
  ASSERT_EQ(ApplyAll(s), OK);
  EXPECT_EQ(NeedZouleb, 0);
  EXPECT_TRUE(Printed(s) == expectedHead + "b c" + expectedTail);
}

TEST_F(SerialTools, ARotationMayTakeAKParameter) {
  EXPECT_EQ(Applied("_rotate(K2=1) a b c", 1), "b c a");
  ParamValue[2] = -1;
  EXPECT_EQ(Applied("_rotate(K2) a b c", 1), "c a b");
}

TEST_F(SerialTools, BufferBracesGoUnlessAControlScopesThem) {
  // (T12 21) {' a b }' c — the unprinted braces of the buffer mode.
  const std::vector<int32_t> plain = {T12, 21, T0, kSignBufferOpen, T3, 2, T3, 3, T0, kSignBufferClose, T3, 4, -1, -1};
  TokenArray* s = Own(GiveSpaceFor<int32_t>(static_cast<int32_t>(plain.size())));
  for (std::size_t i = 0; i < plain.size(); ++i) (**s)[i] = plain[i];
  NeedZouleb = 1;
  ASSERT_EQ(ApplyAll(s), OK);
  EXPECT_EQ(Dump(*s), "T3:4 T3:3 T3:2");
  // A transposition inside keeps them.
  const std::vector<int32_t> scoped = {T12, 21, T0, kSignBufferOpen, T26, 100, T3, 2, T0, kSignBufferClose, T3, 4, -1, -1};
  s = Own(GiveSpaceFor<int32_t>(static_cast<int32_t>(scoped.size())));
  for (std::size_t i = 0; i < scoped.size(); ++i) (**s)[i] = scoped[i];
  ASSERT_EQ(ApplyAll(s), OK);
  EXPECT_EQ(Dump(*s), "T3:4 T0:22 T26:100 T3:2 T0:23");
}

TEST_F(SerialTools, ZoulebMovesFieldByField) {
  TokenArray* s = Work("a b, c");
  int level = 0;
  int32_t pos = 0;
  ASSERT_EQ(Zouleb(s, &level, &pos, 1, 0, 0, 0, 0, -1), OK);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(pos, 6);   // after the comma
  ASSERT_EQ(Zouleb(s, &level, &pos, 1, 0, 0, 0, 0, -1), OK);
  EXPECT_EQ(level, -1);
  EXPECT_EQ(pos, 8);   // at the end pair
  EXPECT_EQ(Printed(s), "b a,c");
}

TEST_F(SerialTools, SequencesAreRotationsAndPermutations) {
  Hdl<int32_t> seq = nullptr;
  ASSERT_EQ(RotateSequence(&seq, 3, 1), OK);
  EXPECT_EQ(Sequence(seq, 3), "1 2 0");
  ASSERT_EQ(RotateSequence(&seq, 3, -1), OK);
  EXPECT_EQ(Sequence(seq, 3), "2 0 1");
  ASSERT_EQ(RotateSequence(&seq, 0, 5), OK);   // nothing to do
  MyDisposeHandle(&seq);
  for (int32_t n = 1; n <= 7; ++n) {
    ASSERT_EQ(MakeRandomSequence(&seq, n, 0, 0), OK);
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_GE((*seq)[i], 0);
      ASSERT_LT((*seq)[i], n);
      ++seen[static_cast<std::size_t>((*seq)[i])];
    }
    for (int k : seen) EXPECT_EQ(k, 1) << n;
    MyDisposeHandle(&seq);
  }
}

TEST_F(SerialTools, ARandomOrderIsRecordedAndReplayed) {
  ASSERT_EQ(MakeComputeSpace(200), OK);
  ProduceStackDepth = ProduceStackIndex = 0;
  Hdl<int32_t> seq = nullptr;
  ASSERT_EQ(MakeRandomSequence(&seq, 5, 0, 1), OK);
  EXPECT_EQ(ProduceStackDepth, 5);
  EXPECT_EQ(ProduceStackIndex, 5);
  const std::string drawn = Sequence(seq, 5);
  MyDisposeHandle(&seq);
  ProduceStackIndex = 0;
  ASSERT_EQ(MakeRandomSequence(&seq, 5, 1, 0), OK);
  EXPECT_EQ(Sequence(seq, 5), drawn);
  MyDisposeHandle(&seq);
  // Past the recorded places the user is asked.
  responder.ExpectQuestion("End of known computation.\rContinue", 2);
  EXPECT_EQ(MakeRandomSequence(&seq, 5, 1, 0), ABORT);
  MyDisposeHandle(&seq);
  // Lost decisions can't be replayed.
  ProduceStackDepth = -1;
  responder.ExpectAlert("Can't repeat: more than 200 computations");
  TokenArray* s = Work("_rndseq a b");
  int level = 0;
  int32_t pos = 0;
  EXPECT_EQ(Zouleb(s, &level, &pos, 0, 0, 0, 1, 0, -1), ABORT);
}

}  // namespace
