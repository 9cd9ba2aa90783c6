#include <algorithm>
#include <string>

#include "app/window_activation.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "grammar/compiled_grammar.h"
#include "midi/midi_driver.h"
#include "platform/events.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "scripts/execution.h"
#include "tests/timing/expansion_fixture.h"
#include "timing/polymetric_expansion.h"

namespace {

struct Expansion {
  int result = 0;
  std::string tokens;     // the output in signs, when the expansion succeeded
  std::string duration;   // the duration added, p/q
  int fixed = 0, objects = 0;
  int32_t srcpos = 0;
};

class PolymetricExpansion : public ExpansionTest {
 protected:
  // Expands the flattened item of a text from its start, at tempo s0/v0.
  Expansion Expand(const std::string& utf8, int merge = 1, double v0 = 1., double s0 = 1.) {
    return ExpandArray(Flat(utf8), merge, v0, s0);
  }
  Expansion ExpandArray(TokenArray source, int merge = 1, double v0 = 1., double s0 = 1., int32_t from = 0) {
    TokenArray* out = Own(GiveSpaceFor<int32_t>(100));
    int32_t capacity = 84;
    Expansion e;
    e.srcpos = from;
    double p = 0., q = 1.;
    char fixed = 0, objects = 0;
    e.result = PolyExpand(source, out, 0, &capacity, &e.srcpos, &p, &q, v0, &fixed, &objects, s0, merge);
    if (e.result >= 1 && e.result <= 4) e.tokens = Text(*out);
    e.duration = std::to_string(static_cast<long long>(p)) + "/" + std::to_string(static_cast<long long>(q));
    e.fixed = fixed;
    e.objects = objects;
    return e;
  }
};

struct ExpansionCase {
  const char* item;
  int result;
  const char* tokens;
  const char* duration;
};

// The expressions of the examples, written out with their absolute tempo markers.
// The top level ends with the item, so it may always drop its braces (4).
TEST_F(PolymetricExpansion, ExpressionsAreWrittenWithAbsoluteTempo) {
  const ExpansionCase cases[] = {
      // The rest field is the reference but, without objects, is not written.
      {"{2, a b c}", 4, "*1/1 { *2/3 a b c } *1/1", "2/1"},
      {"a {2, a b c} b", 4, "*1/1 a { *2/3 a b c } *1/1 b", "4/1"},
      // Periods: every beat lasts the first one; the buffer mode's braces are dropped.
      {"{a b • c d e}", 4, "*1/1 { *1/1 a b *2/3 c d e *1/1 } *1/1", "4/1"},
      // A speed marker fixes its field; the other plays at 3/4.
      {"{/2 a b c, d e}", 4, "*1/1 { *1/1 *1/2 a b c , *3/4 d e } *1/1", "3/2"},
      {"{a b, c}", 4, "*1/1 { *1/1 a b , *2/1 c } *1/1", "2/1"},
      // Undetermined rests: the time left, or up to the next multiple of the reference.
      {"{a b c, d … e}", 4, "*1/1 { *1/1 a b c , *1/1 d - e } *1/1", "3/1"},
      {"{a b, c d e …}", 4, "*1/1 { *1/1 a b , *1/2 c d e - } *1/1", "2/1"},
      {"{/2 a b c, d …}", 4, "*1/1 { *1/1 *1/2 a b c , *1/1 d *1/2 - *1/1 } *1/1", "3/2"},   // half a beat
      {"{a … b, c d e f}", 4, "*1/1 { *1/1 a - _ b , *1/1 c d e f } *1/1", "4/1"},
      // Every field has rests: there is no duration to fill up to, the rests take none.
      {"{a …, b c …}", 4, "*1/1 { *1/1 a , *1/2 b c } *1/1", "1/1"},
      // Numeric rests: n/d at the speed times d, n symbols.
      {"a 3/2 b", 4, "*1/1 a *1/2 - _ _ *1/1 b", "7/2"},
      {"a 3 b", 4, "*1/1 a - _ _ b", "5/1"},
      // Nested expressions take the tempo of their place.
      {"{a, {b c, d} e}", 4, "*1/1 { *1/1 a , *1/3 { *1/3 b c , *2/3 d } *1/3 e } *1/1", "1/1"},
      {"{a {b c • d}, e}", 4, "*1/1 { *1/1 a { *1/1 b c *2/1 d *1/1 } *1/1 , *5/1 e } *1/1", "5/1"},
      // Tempo signs inside fields: scales, speeds, their inverses and tempo ratios.
      {"*2 a /3 b", 4, "*1/1 *2/1 a *2/3 b", "8/3"},
      {"**2 \\3 a", 4, "*1/1 *3/2 a", "3/2"},
      {"_tempo(2/3) a", 4, "*1/1 *3/2 a", "3/2"},
      {"{/2 a b, _tempo(3/1) c d e}", 4, "*1/1 { *1/1 *1/2 a b , *1/1 *1/3 c d e } *1/1", "1/1"},
      {"{*2 a, b c}", 4, "*1/1 { *1/1 *2/1 a , *1/1 b c } *1/1", "2/1"},
      // A field that starts with a tempo ratio sets the duration; one whose tempo comes
      // after an out-time object or a synchronisation tag does not.
      {"{a b c, _tempo(2/1) d e}", 4, "*1/1 { *1/3 a b c , *1/1 *1/2 d e } *1/1", "1/1"},
      {"{a b c, <<d>> _tempo(2/1) e f}", 4, "*1/1 { *1/1 a b c , *3/1 T7:5 *3/2 e f } *1/1", "3/1"},
      {"{a b c, <<W1>> _tempo(2/1) e f}", 4, "*1/1 { *1/1 a b c , *3/1 T8:1 *3/2 e f } *1/1", "3/1"},
      {"{a b c, *1 _tempo(2/1) d e}", 4, "*1/1 { *1/1 a b c , *3/1 *3/2 d e } *1/1", "3/1"},
      // Each tempo ratio is relative to the tempo the expression came in with.
      {"_tempo(2/3) _tempo(3/2) a", 4, "*1/1 *3/2 *2/3 a", "2/3"},
      // Only silences: the braces may go, the silences keep their time.
      {"{- - -}", 4, "*1/1 - _ _", "3/1"},
      {"a {- -} b", 4, "*1/1 a - _ b", "4/1"},
      // Empty expressions.
      {"{}", 3, "", "0/1"},
      {"{,}", 3, "", "0/1"},
      {"{ • }", 3, "", "0/1"},
  };
  for (const ExpansionCase& c : cases) {
    const Expansion e = Expand(c.item);
    EXPECT_EQ(e.result, c.result) << c.item;
    EXPECT_EQ(e.tokens, c.tokens) << c.item;
    EXPECT_EQ(e.duration, c.duration) << c.item;
  }
  EXPECT_EQ(Trace(), "");
}

TEST_F(PolymetricExpansion, LongRestsAndFlags) {
  // Rests of more than 1000 symbols keep their length: 2000/3 is 2000 symbols three
  // times as fast, 3000/2 is reduced to 1500 symbols; a plain 2000 is 2000 symbols.
  const auto rest = [](const char* before, int n, const char* after) {
    std::string s = before;
    s += " -";
    for (int i = 1; i < n; ++i) s += " _";
    return s + after;
  };
  Expansion e = Expand("a 2000/3");
  EXPECT_EQ(e.tokens, rest("*1/1 a *1/3", 2000, " *1/1"));
  EXPECT_EQ(e.duration, "2003/3");
  e = Expand("a 3000/2 b");
  EXPECT_EQ(e.tokens, rest("*1/1 a", 1500, " b"));
  EXPECT_EQ(e.duration, "1502/1");
  e = Expand("2000");
  EXPECT_EQ(e.duration, "2000/1");
  EXPECT_EQ(e.tokens, rest("*1/1", 2000, ""));
  // Beyond the symbols a rest may be written as, n/d becomes whole symbols, told.
  e = Expand("a 123456789/1000");
  EXPECT_EQ(e.duration, "123458/1");
  EXPECT_EQ(U8(WindowText(wInfo)), "Formula is too complex. Roundings are performed…");
  // Longer than durations can be: refused, with the length and the bound.
  const std::string tooLong = "Can't expand this item: a duration of 1000001 beats lies beyond the 1000000 beats "
                              "that durations can hold";
  for (const char* item : {"a \\1000 999 b", "a {\\1000 999 b, c}", "a 1000000"}) {
    responder.ExpectAlert(tooLong);
    EXPECT_EQ(Expand(item).result, ABORT) << item;
  }
  responder.ExpectAlert("Can't expand this item: a rest of 2000000 symbols lies beyond the 1000000 symbols that a "
                        "rest can hold");
  EXPECT_EQ(Expand("/4 2000000").result, ABORT);
  // Speed markers fix, objects are told.
  e = Expand("{/2 a, b}");
  EXPECT_EQ(e.fixed, 1);
  EXPECT_EQ(e.objects, 1);
  // Fields of silences alone: the reference keeps their time as silence.
  e = Expand("{- -, 3}");
  EXPECT_EQ(e.fixed, 0);
  EXPECT_EQ(e.objects, 0);
  EXPECT_EQ(e.tokens, "*1/1 { *1/1 - _ } *1/1");
  EXPECT_EQ(e.duration, "2/1");
  e = Expand("a {- - -, -} b");
  EXPECT_EQ(e.tokens, "*1/1 a - _ _ b");
  EXPECT_EQ(e.duration, "5/1");
  // An expression inside braces leaves the source position on its close brace.
  TokenArray nested = Flat("{a, b} c");
  e = ExpandArray(nested, 1, 1., 1., 2);
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.tokens, "*1/1 a , *1/1 b");
  EXPECT_EQ(e.srcpos, 8);
  // The incoming tempo scales everything.
  e = Expand("a b", 1, 2., 1.);
  EXPECT_EQ(e.tokens, "*1/2 a b");
  EXPECT_EQ(e.duration, "1/1");
}

TEST_F(PolymetricExpansion, MergedSilences) {
  EXPECT_EQ(Expand("a - - - b", 1).tokens, "*1/1 a - _ _ b");
  EXPECT_EQ(Expand("a - - - b", 0).tokens, "*1/1 a - - - b");
  // A tempo marker between two silences keeps both.
  EXPECT_EQ(Expand("- /2 - -", 1).tokens, "*1/1 - *1/2 - _");
}

struct RefusalCase {
  const char* item;
  int result;
  const char* trace;
};

TEST_F(PolymetricExpansion, InconsistentExpressionsAreToldInTheTrace) {
  const RefusalCase cases[] = {
      {"{/1 a, b c …}", 0, "Not enough time for undetermined rest (field 2)\r"},
      {"{/1 a • b c …}", 0, "Not enough time for undetermined rest (beat 2)\r"},
      {"{/1 a b, /2 c}", 0, "Conflicting field duration (field 2)…\r"},
      {"{/1 a b • /2 c}", 0, "Conflicting beat duration (beat 2)…\r"},
      {"l {a, {/1 a b, /2 c}}", 0, "Conflicting field duration (field 2)…\r"},
  };
  for (const RefusalCase& c : cases) {
    TEH[wTrace]->SetText("");
    const Expansion e = Expand(c.item);
    EXPECT_EQ(e.result, c.result) << c.item;
    EXPECT_EQ(Trace(), c.trace) << c.item;
  }
}

// A braced expression whose fields hold periods reaches the expansion with those
// fields in braces of their own (the printer's token-buffer mode); an unbraced
// level that holds both signs is refused.
TEST_F(PolymetricExpansion, PeriodsAndCommasAtOneLevel) {
  Expansion e = Expand("{a, b • c}");
  EXPECT_EQ(e.result, 4);
  EXPECT_EQ(e.tokens, "*1/1 { *1/1 a , *1/2 b c } *1/1");
  EXPECT_EQ(e.duration, "1/1");
  EXPECT_EQ(Expand("{a • b, c d}").tokens, "*1/1 { *1/1 a b , *1/1 c d } *1/1");
  const std::string alert = "Error in polymetric expression.\rThe same expression contains both ‘•’ and a comma…";
  for (const char* item : {"a, b • c", "a • b, c"}) {
    responder.ExpectAlert(alert);
    EXPECT_EQ(Expand(item).result, ABORT) << item;
  }
  // The same braces read without the printer's help.
  responder.ExpectAlert(alert);
  EXPECT_EQ(ExpandArray(Encoded("{a, b • c}")).result, ABORT);
  // Under a script the refusal is a Trace line.
  ScriptExecOn = 1;
  EXPECT_EQ(Expand("a, b • c").result, ABORT);
  ScriptExecOn = 0;
  EXPECT_EQ(Trace(), U8(MR(alert)) + "\r");
}

TEST_F(PolymetricExpansion, UnbalancedAndDeepBraces) {
  const std::string unbalanced = "Incorrect polymetric expression(s): ‘{’ and ‘}’ are not balanced. Can't proceed further…";
  responder.ExpectAlert(unbalanced);
  EXPECT_EQ(ExpandArray(Encoded("a {b {c} d")).result, 0);
  // Thousands of nested braces end in a refusal, not in a stack overflow.
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "{";
  deep += "a";
  for (int i = 0; i < 3000; ++i) deep += "}";
  responder.ExpectAlert("Polymetric expression is nested too deeply (more than 1000 levels of braces). Can't proceed "
                        "further…");
  EXPECT_EQ(ExpandArray(Encoded(deep)).result, 0);
  // As deep as allowed still expands.
  std::string allowed;
  for (int i = 0; i < kMaxBraceNesting; ++i) allowed += "{";
  allowed += "a";
  for (int i = 0; i < kMaxBraceNesting; ++i) allowed += "}";
  const Expansion e = ExpandArray(Encoded(allowed));
  EXPECT_EQ(e.result, 4);
  EXPECT_EQ(e.duration, "1/1");
}

TEST_F(PolymetricExpansion, ZeroInfiniteAndOverflowingTempi) {
  const std::string case14 =
      "Unexpected overflow in polymetric formula (case 14). You may send this item to the designers…";
  // An incoming speed of 0, or beyond the token limit either way.
  for (double v0 : {0., 1e19, 1e-19}) {
    responder.ExpectAlert(case14);
    EXPECT_EQ(Expand("a", 1, v0).result, ABORT) << v0;
  }
  // A speed of 0, a rest over 0 (neither can be typed) and a symbol of more than
  // MaxTempo beats have no marker.
  const TokenArray zeros[] = {
      Tokens({T3, 2, T0, kSignSpeed, T1, 0, T1, 0, T3, 3}),
      Tokens({T3, 2, T0, kSignInverseSpeed, T1, 0, T1, 0, T3, 3}),
      Tokens({T3, 2, T1, 0, T1, 3, T0, kSignSpeed, T1, 0, T1, 0}),
      Flat("*200000 a"),
  };
  for (TokenArray a : zeros) {
    responder.ExpectAlert(case14);
    EXPECT_EQ(ExpandArray(a).result, ABORT) << Text(a);
  }
  // A scale of 0: symbols without duration.
  Expansion e = ExpandArray(Tokens({T3, 2, T0, kSignScale, T1, 0, T1, 0, T3, 3}));
  EXPECT_EQ(e.result, 4);
  EXPECT_EQ(e.tokens, "*1/1 a *0/1 b");
  EXPECT_EQ(e.duration, "1/1");
  // The least common multiple of the fields' speeds passes 2^32: the factors are
  // rounded, and the notice is shown once for the item.
  SaidTooComplex = 0;
  e = Expand("{/65537 a, /65539 b}");
  EXPECT_EQ(e.result, 4);
  EXPECT_EQ(e.tokens, "*1/1 { *1/1 *1/65537 a , *1/1 *1/65537 b } *1/1");
  EXPECT_EQ(U8(WindowText(wInfo)), "Formula is too complex. Roundings are performed…");
  EXPECT_EQ(SaidTooComplex, 1);
  FlashInfo("");
  EXPECT_EQ(Expand("{/65537 a, /65539 b}").result, 4);
  EXPECT_EQ(WindowText(wInfo), "");
  EXPECT_EQ(Trace(), "");
}

TEST_F(PolymetricExpansion, VariablesAndWildcardsAreDropped) {
  TokenArray item = Flat("a ?3 b");
  ShowMessages = 1;
  Expansion e = ExpandArray(item);
  EXPECT_EQ(e.tokens, "*1/1 a b");
  EXPECT_EQ(U8(WindowText(wMessage)), "Unreplaced wild card ‘?3’ was found (field level 0)");
  ShowMessage(0, wMessage, "");
  ShowMessages = 0;
  EXPECT_EQ(ExpandArray(item).tokens, "*1/1 a b");
  EXPECT_EQ(WindowText(wMessage), "");
}

TEST_F(PolymetricExpansion, BuffersGrowAsNeeded) {
  // Far more than the first buffers hold, in the fields and in the output.
  std::string item = "{";
  for (int i = 0; i < 3000; ++i) item += "a ";
  item += ", b}";
  TokenArray* out = Own(GiveSpaceFor<int32_t>(20));
  int32_t capacity = 4, src = 0;
  double p = 0., q = 1.;
  char fixed = 0, objects = 0;
  EXPECT_EQ(PolyExpand(Flat(item), out, 0, &capacity, &src, &p, &q, 1., &fixed, &objects, 1., 1), 4);
  EXPECT_EQ(p, 3000.);
  // Marker pairs are six pairs: the item's, the two fields', the one after the braces.
  EXPECT_EQ(LengthOf(out), 2 * (6 + 1 + 6 + 3000 + 1 + 6 + 1 + 1 + 6));
  EXPECT_LE(capacity, HandleCount(*out));
  // Fields that just fill their first buffer or pass it, first or second (after its
  // tempo markers): the field's symbols all come out, its end pair after them.
  for (int n = 30; n <= 46; ++n) {
    std::string run;
    for (int i = 0; i < n; ++i) run += "a ";
    for (const std::string& text : {"{" + run + ", b}", "{b, " + run + "}"}) {
      const Expansion e = Expand(text);
      EXPECT_EQ(e.result, 4) << text;
      EXPECT_EQ(e.duration, std::to_string(text[1] == 'a' ? n : 1) + "/1") << text;
      EXPECT_EQ(std::count(e.tokens.begin(), e.tokens.end(), 'a'), n) << text;
      EXPECT_EQ(e.tokens.substr(e.tokens.size() - 7), " } *1/1") << text;
    }
  }
  // CheckSize grows once, by half.
  TokenArray* h = Own(GiveSpaceFor<int32_t>(100));
  int32_t c = 84;
  EXPECT_EQ(CheckSize(80, &c, h), 1);
  EXPECT_EQ(c, 84);
  EXPECT_EQ(CheckSize(90, &c, h), 1);
  EXPECT_EQ(c, 126);
  EXPECT_GE(HandleCount(*h), 142);
}

TEST_F(PolymetricExpansion, StopsAndPauses) {
  TokenArray item = Flat("{a b, c d e}");
  EventState = QUIT;
  EXPECT_EQ(ExpandArray(item).result, QUIT);
  EventState = NO;
  Panic = 1;
  EXPECT_EQ(ExpandArray(item).result, ABORT);
  Panic = 0;
  // A click pauses the expansion, which then goes on.
  ClickInFrontWindow();
  Interrupted = 0;
  EXPECT_EQ(ExpandArray(item).tokens, "*1/1 { *1/1 a b , *2/3 c d e } *1/1");
  EXPECT_EQ(Interrupted, 1);
  // An alphabet left unsaved before the pause is no edit made during it; its flag stays.
  Dirty[wAlphabet] = 1;
  ClickInFrontWindow();
  EXPECT_EQ(ExpandArray(item).tokens, "*1/1 { *1/1 a b , *2/3 c d e } *1/1");
  EXPECT_EQ(Dirty[wAlphabet], 1);
  Dirty[wAlphabet] = 0;
}

TEST_F(PolymetricExpansion, EditingTheAlphabetDuringAPauseAborts) {
  TokenArray item = Flat("a b c");
  QMActivateWindow(-10, wAlphabet);
  ClickInFrontWindow();
  plat::Event key{};
  key.what = plat::keyDown;
  key.message = 'x';
  plat::PostEvent(key);
  responder.ExpectAlert("Alphabet changed. Must recompile…");
  EXPECT_EQ(ExpandArray(item).result, ABORT);
  EXPECT_EQ(Dirty[wAlphabet], 1);
}

TEST_F(PolymetricExpansion, ChangingTheTimeAccuracyDuringAPauseStartsAgain) {
  TokenArray item = Flat("a b c");
  // Real-time MIDI stays on only while a driver runs.
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  ASSERT_EQ(InitCoreMidiDriver(), 0);
  OutMIDI = 1;
  ClickInFrontWindow();
  Dirty[wTimeAccuracy] = 1;
  EXPECT_EQ(ExpandArray(item).result, AGAIN);
  EXPECT_EQ(Dirty[wTimeAccuracy], 0);
  plat::MIDIClientDispose(CMClient);
  CMClient = 0;
  plat::vmidi::Reset();
}

}  // namespace
