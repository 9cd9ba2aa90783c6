#include <climits>
#include <set>
#include <string>

#include "core/dialog_items.h"
#include "core/random.h"
#include "core/run_switches.h"
#include "grammar/k_parameters.h"
#include "grammar/rewriting.h"
#include "scripts/execution.h"
#include "tests/grammar/grammar_fixture.h"

namespace {

class Rewriting : public GrammarTest {
 protected:
  // Applies rule irul of subgrammar 1 to a copy of the item found where FindArg
  // finds it; the rewritten item as text, or the result code.
  std::string Apply(int irul, const std::string& item, int type = RNDtype, int direction = 1, int replay = 0) {
    TokenArray* s = Work(item);
    const RuleRec rule = Rule(1, irul);
    BindingTable table;
    table.Clear();
    int32_t length = 0;
    const TokenArray arg = direction == 0 ? rule.p_rightarg : rule.p_leftarg;
    const int32_t pos = FindArg(*s, type, arg, 1, &length, &table, nullptr, rule, direction);
    if (pos < 0) return "not found";
    int32_t size = LengthOf(s);
    const int r = Derive(s, &Gram, nullptr, &size, 1, irul, pos, nullptr, type, replay, nullptr, nullptr, nullptr,
                         direction);
    if (r < 0) return "code " + std::to_string(r);
    EXPECT_EQ(size, LengthOf(s));
    return Text(*s);
  }
};

TEST_F(Rewriting, EachDeriveModeOnSeveralOccurrences) {
  MakeGrammar({RNDtype});
  const int left = AddRule(1, "a", "b", 127, 1);
  const int right = AddRule(1, "a", "b", 127, 2);
  const int random = AddRule(1, "a", "b", 127, 0);
  EXPECT_EQ(Apply(left, "a x a x a"), "b x a x a");
  EXPECT_EQ(Apply(right, "a x a x a"), "a x a x b");
  // RND rewrites any occurrence at or right of the leftmost one; over many draws
  // each of them.
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(Apply(random, "x a x a x a"));
  EXPECT_EQ(seen, (std::set<std::string>{"x b x a x a", "x a x b x a", "x a x a x b"}));
  // The derive mode counts only under RND and ORD, outside replays and analysis.
  ReleaseGrammarSpace();
  MakeGrammar({LINtype});
  const int linright = AddRule(1, "a", "b", 127, 2);
  EXPECT_EQ(Apply(linright, "a x a", LINtype), "b x a");
  ReleaseGrammarSpace();
  MakeGrammar({ORDtype});
  const int ordright = AddRule(1, "a", "b", 127, 2);
  EXPECT_EQ(Apply(ordright, "a x a", ORDtype), "a x b");
  EXPECT_EQ(Apply(ordright, "a x a", ORDtype, 1, 1), "b x a");
}

TEST_F(Rewriting, TargetsGrowShrinkAndCopyWhatTheSourceTook) {
  MakeGrammar({RNDtype});
  struct Case {
    const char* left;
    const char* right;
    const char* item;
    const char* result;
  } cases[] = {
      {"a", "b c d", "a x a", "b c d x a"},
      {"a x", "y", "c a x a", "c y a"},
      {"a b", "", "c a b d", "c d"},
      // Negative elements keep the pair they took; one outside the item writes nothing.
      {"#x a", "#x b", "y a", "y b"},
      {"#x a", "#x b", "a c", "b c"},
      {"a #b", "c #b", "d a y", "d c y"},
      {"a #b", "c #b", "d a", "d c"},
      // Wildcards write what they took.
      {"?1 ?1", "?1", "c b b", "c b"},
      {"? a", "a ?", "b a", "a b"},
      {"?1 ?2", "?2 ?1 ?2", "a b", "b a b"},
      // A remote context's own matches never take the place of the argument's.
      {"? a (? d)", "a ?", "c a b d", "a c b d"},
  };
  for (const Case& c : cases) {
    ReleaseGrammarSpace();
    MakeGrammar({RNDtype});
    const int irul = AddRule(1, c.left, c.right, 127, 1);
    EXPECT_EQ(Apply(irul, c.item), c.result) << c.left << " --> " << c.right << " on " << c.item;
  }
  // Analysis writes the left argument over the right one.
  ReleaseGrammarSpace();
  MakeGrammar({RNDtype});
  const int irul = AddRule(1, "a", "b c");
  EXPECT_EQ(Apply(irul, "b c x b c", RNDtype, 0), "b c x a");
}

TEST_F(Rewriting, TheBufferGrowsOrTheUserStops) {
  MakeGrammar({RNDtype});
  const int irul = AddRule(1, "a", "a b c d");
  ShowMessages = 1;
  BufferSize = 8;   // three symbols and the end pair
  EXPECT_EQ(Apply(irul, "a"), "a b c d");
  EXPECT_GE(BufferSize, 10);
  EXPECT_EQ(ShownBufferSize, 1);
  EXPECT_EQ(U8(WindowText(wInfo)), "Buffer limit expanded…");
  char field[kFieldSize];
  long p = 0, q = 0;
  GetField(nullptr, 0, wBuffer, 1, field, &p, &q);
  EXPECT_EQ(p, BufferSize / 2 - 1);

  // With the limit on, No stops the rewrite and leaves the item as it was.
  UseBufferLimit = 1;
  BufferSize = 8;
  TokenArray* s = Work("a");
  int32_t size = LengthOf(s);
  responder.ExpectQuestion("Buffer limit reached. Expand buffer and continue", 1);
  EXPECT_EQ(Derive(s, &Gram, nullptr, &size, 1, irul, 0, nullptr, RNDtype, 0, nullptr, nullptr, nullptr, 1), STOP);
  EXPECT_EQ(Text(*s), "a");
  EXPECT_EQ(size, 2);
  EXPECT_EQ(BufferSize, 8);
  // A replay grows it without asking.
  EXPECT_EQ(Derive(s, &Gram, nullptr, &size, 1, irul, 0, nullptr, RNDtype, 1, nullptr, nullptr, nullptr, 1), 0);
  EXPECT_EQ(Text(*s), "a b c d");
}

// A position that names no pair of the string (a decision replayed against another
// item) rewrites nothing.
TEST_F(Rewriting, APositionThatNamesNoPairIsRefused) {
  MakeGrammar({RNDtype});
  // Read from word 1, "b a" holds the value of b and the code of a: b again.
  const int irul = AddRule(1, "b", "c");
  for (const int32_t pos : {1, 3, -2, 4, 100}) {
    TokenArray* s = Work("b a");
    int32_t size = LengthOf(s);
    EXPECT_EQ(Derive(s, &Gram, nullptr, &size, 1, irul, pos, nullptr, RNDtype, 0, nullptr, nullptr, nullptr, 1),
              ABORT)
        << pos;
    EXPECT_EQ(Text(*s), "b a") << pos;
  }
}

TEST_F(Rewriting, AtMost99WildcardsAreCopied) {
  MakeGrammar({RNDtype});
  std::string ninetyNine, hundred, item;
  for (int i = 0; i < 99; ++i) ninetyNine += "? ";
  hundred = ninetyNine + "?";
  for (int i = 0; i < 100; ++i) item += "a ";
  const int ok = AddRule(1, ninetyNine + "a", "b " + ninetyNine);
  const int tooMany = AddRule(1, hundred, "b " + hundred);
  EXPECT_EQ(Apply(ok, item).substr(0, 5), "b a a");
  EXPECT_EQ(Apply(tooMany, item), "code -4");
  EXPECT_EQ(Trace(), "Too many wild cards in a rule argument. Not more than 99 allowed.\r");
}

TEST_F(Rewriting, SerialToolsWrittenAreCounted) {
  MakeGrammar({RNDtype});
  const int irul = AddRule(1, "a", "_retro b _rotate(2) _rndseq _ordseq c");
  NeedZouleb = 0;
  Apply(irul, "a x a");
  EXPECT_EQ(NeedZouleb, 4);
}

TEST_F(Rewriting, ASubstitutionPassWritesIntoTheDestination) {
  MakeGrammar({SUBtype});
  const int ab = AddRule(1, "a", "c d");
  TokenArray* s = Work("a b a");
  TokenArray* dest = Own(GiveSpaceFor<int32_t>(2));
  int32_t wpos = 0, masters = 0, length = LengthOf(s), scan = 0;
  int changed = 0;
  // The scan: a rule where one applies, the symbol copied where none does.
  ASSERT_EQ(NextPos(s, dest, &wpos, 0, 0, 0), 0);
  EXPECT_EQ(Derive(s, &Gram, dest, &length, 1, ab, scan, &scan, SUBtype, 0, &changed, &wpos, &masters, 1), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(scan, 2);
  scan = NextPos(s, dest, &wpos, masters, scan, 1);
  EXPECT_EQ(scan, 4);
  EXPECT_EQ(Derive(s, &Gram, dest, &length, 1, ab, scan, &scan, SUBtype, 0, &changed, &wpos, &masters, 1), 4);
  EXPECT_EQ(NextPos(s, dest, &wpos, masters, scan, 0), -1);
  EXPECT_EQ(Text(*dest), "c d b c d");
  EXPECT_EQ(Text(*s), "a b a");   // the work string is left for the pass to replace
}

TEST_F(Rewriting, MastersAndSlavesAreRenumbered) {
  // (= a) (: a) x (: a): after the rewrite added a master in front, the second slave,
  // which referred past the first master, refers one master further back.
  TokenArray s = Item("(= a) b (: a) x (: a)");
  EXPECT_EQ(Text(s), "T0:8 T2:0 a T0:9 b T0:8 T2:1 T0:9 x T0:8 T2:1 T0:9");
  Cormark(s, 8, 1);   // from the pair after b
  EXPECT_EQ(Text(s), "T0:8 T2:0 a T0:9 b T0:8 T2:2 T0:9 x T0:8 T2:2 T0:9");
  int32_t length = 0;
  EXPECT_EQ(Countmark(Item("(= a) #b (: a)"), &length), 1);
  EXPECT_EQ(length, 16);   // "#" left out
  int32_t diff = 0;
  EXPECT_EQ(CountMarkers(&diff, Item("a"), Item("(= a) (: a)")), 1);
  EXPECT_EQ(diff, 12);
}

TEST_F(Rewriting, DestroyFlattensTheWorkString) {
  TokenArray* s = Work("(= a b) c (: a b) /2 d");
  EXPECT_EQ(Destroy(s), OK);
  EXPECT_EQ(Text(*s), "a b c a b T0:21 T1:0 T1:1 T0:11 T1:0 T1:2 d");
}

TEST_F(Rewriting, FlagsChangedByRules) {
  MakeGrammar({RNDtype});
  const int irul = AddRule(1, "/f-1/ a", "b /g/ /h=3/ /i=K2/ /j=g/");
  const int f = 1, g = 2, h = 3, i = 4, j = 5;
  ASSERT_EQ(Jflag, 5);
  (*p_Flag)[f] = 5;
  ParamValue[2] = 40;
  EXPECT_EQ(ChangeFlagsInRule(&Gram, 1, irul), OK);
  EXPECT_EQ((*p_Flag)[f], 4);
  EXPECT_EQ((*p_Flag)[g], 1);
  EXPECT_EQ((*p_Flag)[h], 3);
  EXPECT_EQ((*p_Flag)[i], 40);
  EXPECT_EQ((*p_Flag)[j], 1);
  // A flag at the top is reported and starts again from 0.
  (*p_Flag)[g] = INT_MAX;
  responder.ExpectAlert("Too many /g/ flags produced.");
  EXPECT_EQ(ChangeFlagsInRule(&Gram, 1, irul), OK);
  EXPECT_EQ((*p_Flag)[g], 0);
  // Under a script the message goes to the Trace window.
  (*p_Flag)[g] = INT_MAX;
  ScriptExecOn = 1;
  EXPECT_EQ(ChangeFlagsInRule(&Gram, 1, irul), OK);
  ScriptExecOn = 0;
  EXPECT_EQ(Trace(), "Too many /g/ flags produced.\r");
  // A decrement never wraps.
  (*p_Flag)[f] = INT_MIN;
  EXPECT_EQ(ChangeFlagsInRule(&Gram, 1, irul), OK);
  EXPECT_EQ((*p_Flag)[f], INT_MIN);
  // A flag index beyond the table is refused.
  Jflag = 2;
  EXPECT_EQ(ChangeFlagsInRule(&Gram, 1, irul), ABORT);
  Jflag = 5;
}

}  // namespace
