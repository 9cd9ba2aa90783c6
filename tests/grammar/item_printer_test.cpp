#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "core/display_settings.h"
#include "core/memory.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/item_printer.h"
#include "grammar/k_parameters.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/events.h"
#include "tests/grammar/token_dump.h"
#include "tests/support/qm_test.h"
#include "timing/item_timing.h"

namespace {

// Terminals _ - a b ab c (indexes 0 to 5), the homomorphism mirror (a <-> b, C4 to
// D4) and the time pattern t1; items are printed into the Data window.
class ItemPrinter : public MirrorAlphabetTest {
 protected:

  // The array of a text, kept for the test.
  TokenArray Encoded(const std::string& utf8, int kind = kItemText) {
    Encoding& e = encodings.emplace_back();
    e.kind = kind;
    e.loose = kind == kItemText ? 1 : 0;
    e.Run(utf8);
    EXPECT_NE(e.result, nullptr) << utf8 << "\n" << U8(WindowText(wTrace));
    return e.result;
  }

  // The text that PrintArg writes into the empty Data window.
  static std::string Printed(TokenArray item, int mode = 0, int newline = 0, int expand = 0, int bare = 0,
                             int expected = OK) {
    TEH[wData]->SetText("");
    TokenArray scratch = nullptr;
    EXPECT_EQ(PrintArg(mode, 0, newline, expand, bare, 0, stdout, wData, &scratch, &item), expected);
    MyDisposeHandle(&scratch);
    return U8(WindowText(wData));
  }

  // The flat array that PrintArg writes in token-buffer mode.
  static std::string Flattened(TokenArray item) {
    TokenArray out = nullptr;
    EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 1, stdout, -1, &out, &item), OK);
    const std::string dump = Dump(out);
    MyDisposeHandle(&out);
    return dump;
  }

  // A token array made of the given pairs.
  TokenArray Tokens(std::vector<int32_t> pairs) {
    pairs.push_back(-1);
    pairs.push_back(-1);
    TokenArray a = GiveSpaceFor<int32_t>(static_cast<int64_t>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) (*a)[i] = pairs[i];
    made.push_back(a);
    return a;
  }

  void TearDown() override {
    for (TokenArray& a : made) MyDisposeHandle(&a);
    encodings.clear();
    QmTest::TearDown();
  }

  std::list<Encoding> encodings;   // stable: each frees its own array
  std::vector<TokenArray> made;
};

struct PrintCase {
  const char* typed;     // the item as typed
  const char* printed;   // as the printer writes it back
};

// Encoding the printed text gives the array again, for every kind of token the
// encoder writes.
TEST_F(ItemPrinter, PrintedItemsReadBackToTheSameTokens) {
  ParamValue[3] = 64;
  const PrintCase cases[] = {
      // Terminals, silence, prolongation, a quoted terminal, simple notes.
      {"a b ab c", "a b ab c"},
      {"- _ a _", "- _ a _"},
      {"a 'x y' b", "a 'x y' b"},
      {"C4 D4 a", "C4 D4 a"},
      // Numbers, ratios, numbers and tempo at the head.
      {"a 5 b 4294967295", "a 5 b 4294967295"},
      {"a 3/4 b", "a 3/4 b"},
      {"3/4 a", "3/4 a"},
      // Two numbers in a row at the head stay two.
      {"3 4 a", "3 4a"},
      {"2 3/4 a", "2 3/4 a"},
      {"/2 3 4 a", "/2 3 4a"},
      {"3 4 5", "3 4 5"},
      // Tempo signs as the printer writes them: scale, then speed.
      {"/3 a b", "/3 a b"},
      {"**2/3 a", "**2/3 a"},
      {"*2/3 a *2\\2 b", "*2/3 a *2\\2 b"},
      {"*2 a", "*2 a"},
      {"{*1/2 a b}", "{*1/2 a b}"},
      // Ties, wildcards, tags, out-time objects.
      {"C4& &C4", "C4& & C4"},
      {"?0 ? ?32", "?0 ? ?32"},
      {"<<W64>> <<W0>> <<C4>> <<a>>", "<<W64>> <<W0>> <<C4>> <<a>>"},
      // Homomorphisms, time patterns, polymetric signs, the start symbol, negation.
      {"mirror a t1", "mirror a t1"},
      {"{a,b} … ! ; + .", "{a,b} _rest ! ; + • "},
      {"S #a b", "S #a b"},
      // Variables, with bars where the name alone would not read back.
      {"A |x y| B", "A |x y|B"},
      // Masters and slaves, also under a homomorphism.
      {"(= a b) (: a b)", "(= a b)(: a b)"},
      {"(= a b) mirror (: b a) c", "(= a b) mirror(: b a) c"},
      {"mirror (= a b) (: a b)", "mirror(= a b)(: a b)"},
      // Masters and slaves inside masters and slaves, three deep, and under a homomorphism.
      {"(= a (= b) (: b)) (: a (= b) (: b)) (: a (= b) (: b))", "(= a(= b)(: b))(: a(= b)(: b))(: a(= b)(: b))"},
      {"(= a (= b (= c) (: c)) (: b (= c) (: c))) (: a (= b (= c) (: c)) (: b (= c) (: c)))",
       "(= a(= b(= c)(: c))(: b(= c)(: c)))(: a(= b(= c)(: c))(: b(= c)(: c)))"},
      {"(= a (= b) (: b)) mirror (: b (= a) (: a)) mirror (: a)", "(= a(= b)(: b)) mirror(: b(= a)(: a)) mirror(: a)"},
      // Performance controls, K parameters included.
      {"_vel(64) _chan(2) _mod(300) _pitchbend(-200) _press(K3) _volume(K4)",
       "_vel(64) _chan(2) _mod(300) _pitchbend(-200) _press(K3=64) _volume(K4)"},
      {"_switchon(64,3) _switchoff(95,16) _legato(20) _staccato(10) _pitchrange(200)",
       "_switchon(64,3) _switchoff(95,16) _legato(20) _staccato(10) _pitchrange(200)"},
      {"_pitchrate(20) _modrate(10) _pressrate(5) _volumerate(10) _volumecontrol(7)",
       "_pitchrate(20) _modrate(10) _pressrate(5) _volumerate(10) _volumecontrol(7)"},
      {"_transpose(1.5) _transpose(-3) _pan(64) _panrate(10) _pancontrol(10)",
       "_transpose(1.50) _transpose(-3) _pan(64) _panrate(10) _pancontrol(10)"},
      {"_value(x,1.5) _valuecont(x) _valuestep(y) _valuefixed(x)",
       "_value(x,1.5000) _valuecont(x) _valuestep(y) _valuefixed(x)"},
      {"_keymap(C4,D4,E4,F4) _rndvel(10) _rotate(-3) _keyxpand(C4,0.5) _keyxpand(K3,2)",
       "_keymap(C4,D4,E4,F4) _rndvel(10) _rotate(-3) _keyxpand(C4,0.5000) _keyxpand(K3=64,2.0000)"},
      {"_rndtime(20) _srand(5) _tempo(2/3) _velcont a _retro _script(Clear window) b",
       "_rndtime(20) _srand(5) _tempo(2/3) _velcont a _retro _script(Clear window) b"},
  };
  for (const PrintCase& c : cases) {
    TokenArray item = Encoded(c.typed);
    if (item == nullptr) continue;
    const std::string text = Printed(item);
    EXPECT_EQ(text, c.printed) << c.typed;
    TokenArray again = Encoded(text);
    EXPECT_EQ(Dump(again), Dump(item)) << c.typed << " printed as " << text;
  }
  EXPECT_EQ(U8(WindowText(wTrace)), "");
}

TEST_F(ItemPrinter, BlanksBetweenSymbolsFollowSplitTimeObjects) {
  TokenArray item = Encoded("a b c C4 t1 X");
  SplitTimeObjects = 0;
  EXPECT_EQ(Printed(item), "abcC4 t1 X");
  SplitTimeObjects = 1;
  EXPECT_EQ(Printed(item), "a b c C4 t1 X");
  // Variables between bars; bare symbols with blanks after them and quotes dropped.
  SplitVariables = 1;
  EXPECT_EQ(Printed(Encoded("X a")), "|X|a");
  SplitVariables = 0;
  EXPECT_EQ(Printed(Encoded("'q' a t1"), 0, 0, 0, 1), "q a t1 ");
  UseBullet = 0;
  EXPECT_EQ(Printed(Encoded("a . b")), "a.b");
}

TEST_F(ItemPrinter, ColoursOfTheTokens) {
  UseTextColor = 1;
  ParamValue[3] = kNoParamValue;
  EXPECT_EQ(Printed(Encoded("a X _vel(K3) S")), "a X _vel(K3) S");
  const plat::TextEngine& te = *TEH[wData];
  auto red = [&te](int32_t offset) { return te.StyleAt(offset).color.red; };
  EXPECT_EQ(red(0), 0x7979);    // the terminal, brown
  EXPECT_EQ(red(2), 0xEEEE);    // the variable
  EXPECT_EQ(red(4), 0);         // the control's name, blue
  EXPECT_EQ(te.StyleAt(4).color.blue, 0xFFFF);
  EXPECT_EQ(red(9), 0x9C9C);    // K3
  EXPECT_EQ(te.StyleAt(13).face, 1);   // S in bold
  EXPECT_EQ(te.StyleAt(12).face, 0);
}

TEST_F(ItemPrinter, AnItemGoesIntoTheWindowAsOneEdit) {
  UseTextColor = 1;
  TEH[wData]->SetText("old\r");
  SelectBehind(4, 4, TEH[wData]);
  TokenArray item = Encoded("a X b X b");
  TokenArray scratch = nullptr;
  ASSERT_EQ(PrintArg(0, 0, 1, 0, 0, 0, stdout, wData, &scratch, &item), OK);
  MyDisposeHandle(&scratch);
  const plat::TextEngine& te = *TEH[wData];
  EXPECT_EQ(U8(te.Text()), "old\ra X b X b\r");
  // The colours of the parts, as one print after the other gave them.
  EXPECT_EQ(te.StyleAt(4).color.red, 0x7979);    // a
  EXPECT_EQ(te.StyleAt(6).color.red, 0xEEEE);    // X
  EXPECT_EQ(te.StyleAt(8).color.red, 0x7979);    // b
  // Undo takes the whole item away.
  ASSERT_TRUE(TEH[wData]->Undo());
  EXPECT_EQ(U8(te.Text()), "old\r");
}

TEST_F(ItemPrinter, ArgumentsOfHandMadeControlTokens) {
  ParamValue[2] = kNoParamValue;
  ParamValue[3] = 64;
  const struct {
    std::vector<int32_t> pairs;
    const char* printed;
  } cases[] = {
      {{T20, -130}, "_staccato(K2)"},
      {{T20, 5}, "_legato(5)"},
      {{T20, 128 + 3}, "_legato(K3=64)"},
      {{T17, 64 + 128 * 3}, "_switchon(64,3)"},
      {{T26, 150}, "_transpose(1.50)"},
      {{T26, -300}, "_transpose(-3)"},
      {{T32, 3}, "_ins(3)"},
      {{T12, 0, T12, 30}, "_velstep _transstep "},
      {{T0, 17, T0, 10}, "_rest S"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printed(Tokens(c.pairs)), c.printed) << c.printed;
}

TEST_F(ItemPrinter, TokensThatCantBePrintedEndThePrint) {
  // The code and value of the token, then the print stops.
  EXPECT_EQ(Printed(Tokens({T3, 2, 44, 5, T3, 3}), 0, 0, 0, 0, ABORT), "a 44.5  ???");
  EXPECT_EQ(Printed(Tokens({T3, 99}), 0, 0, 0, 0, ABORT), "3.99  ???");
  EXPECT_EQ(Printed(Tokens({T10, 17}), 0, 0, 0, 0, ABORT), "10.17  ???");
  EXPECT_EQ(Printed(Tokens({T1, 0}), 0, 0, 0, 0, ABORT), "1.0  ???");
  EXPECT_EQ(Printed(Tokens({T0, 11, T1, 0}), 0, 0, 0, 0, ABORT), "0.11  ???");
  // A slave without master.
  EXPECT_EQ(Printed(Tokens({T0, 8, T2, 1, T0, 9}), 0, 0, 0, 0, ABORT), "(:");
  EXPECT_EQ(U8(WindowText(wTrace)), "§§§ Error code 17: slave has no reference (may be incorrect homomorphism in alphabet)\r");
  // Too many brackets.
  std::vector<int32_t> deep;
  for (int i = 0; i < kMaxBracketLevel; ++i) deep.insert(deep.end(), {T0, 8, T2, 0});
  EXPECT_EQ(Printed(Tokens(deep), 0, 0, 0, 0, ABORT).substr(0, 6), "(=(=(=");
}

TEST_F(ItemPrinter, EmptyNullAndBusy) {
  EXPECT_EQ(Printed(Tokens({})), "");
  EXPECT_EQ(Printed(Tokens({}), 0, 1), "\r");
  EXPECT_EQ(Printed(nullptr), " << Not encoded >> ");
  EXPECT_EQ(Printed(Encoded("a b"), 0, 1), "a b\r");

  // A print while another runs.
  PrintOn = 1;
  EXPECT_EQ(Printed(Encoded("a b"), 0, 0, 0, 0, RESUME), "");
  PrintOn = 0;

  // No file, or a window without text.
  TokenArray item = Encoded("a");
  TokenArray scratch = nullptr;
  responder.ExpectAlert("Can't write to disk.\r(incorrect file pointer)");
  EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 0, nullptr, wData, &scratch, &item), 0);
  EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 0, stdout, wControlPannel, &scratch, &item), ABORT);
  EXPECT_EQ(PrintOn, 0);
}

TEST_F(ItemPrinter, WritesIntoAFile) {
  TokenArray item = Encoded("a b • C4");
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  TokenArray scratch = nullptr;
  EXPECT_EQ(PrintArg(0, 0, 1, 0, 0, 0, f, wData, &scratch, &item), OK);
  std::rewind(f);
  char text[64] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_EQ(U8(std::string(text, n)), "a b • C4\r");
  EXPECT_EQ(WindowText(wData), "");
}

TEST_F(ItemPrinter, StopRequestsAndClicks) {
  TokenArray item = Encoded("a b c a b c a");
  EventState = QUIT;
  EXPECT_EQ(Printed(item, 0, 0, 0, 0, QUIT), "");
  EventState = NO;
  // A click pauses the print, which then goes on.
  ClickInFrontWindow();
  EXPECT_EQ(Printed(item), "a b c a b c a");
  EXPECT_EQ(Interrupted, 1);
  plat::SetButtonDown(false);
}

TEST_F(ItemPrinter, TempoSignsInTextAndInTokens) {
  // A scale of 1/2 and a speed of 3.
  TokenArray item = Encoded("**2 /3 a");
  EXPECT_EQ(Printed(item), "**2/3 a");
  EXPECT_EQ(Flattened(Tokens({T0, 24, T1, 0, T1, 2, T0, 11, T1, 0, T1, 3})), "");
  EXPECT_EQ(Flattened(item), "T0:24 T1:0 T1:2 T0:11 T1:0 T1:3 T3:2");
  // A written scale of 2 is taken back by a scale of 1; a scale of 1 after a brace.
  EXPECT_EQ(Printed(Encoded("*2 a *1 b")), "*2 a *1 b");
  EXPECT_EQ(Printed(Encoded("/2 a {/3 b}")), "/2 a{*1/3 b}");
  // Successive signs: the last of each kind counts.
  EXPECT_EQ(Printed(Encoded("/2 /3 *4 a")), "*4/3 a");
}

TEST_F(ItemPrinter, FlatteningKeepsSymbolsSignsAndTempo) {
  // Homomorphisms applied, slaves replaced by their master's images, no brackets.
  EXPECT_EQ(Flattened(Encoded("(= a b) mirror (: b a) {a, b}")),
            "T3:2 T3:3 T3:3 T3:2 T0:12 T3:2 T0:14 T3:3 T0:13");
  EXPECT_EQ(Flattened(Encoded("mirror (= a C4) c")), "T3:3 T25:62 T3:5");
  // Signs below "{" other than the period, and "!", are dropped; ratios and controls kept.
  EXPECT_EQ(Flattened(Encoded("S a ; + ! 3/4 _vel(20) ? b")),
            "T3:2 T1:0 T1:3 T0:11 T1:0 T1:4 T11:20 T3:3");
  // A field that is a sequence of periods gets unprinted braces.
  EXPECT_EQ(Flattened(Encoded("{a . b, c}")), "T0:12 T0:22 T3:2 T0:7 T3:3 T0:23 T0:14 T3:5 T0:13");
  EXPECT_EQ(Flattened(Encoded("{c, a . b}")), "T0:12 T3:5 T0:14 T0:22 T3:2 T0:7 T3:3 T0:23 T0:13");
  // An array flattened into its own handle.
  TokenArray self = Encoded("mirror (= a) b");
  EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 1, stdout, -1, &self, &self), OK);
  EXPECT_EQ(Dump(self), "T3:3 T3:3");
  // The output grows as needed.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "a ";
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += i ? " T3:2" : "T3:2";
  EXPECT_EQ(Flattened(Encoded(many)), expected);
}

TEST_F(ItemPrinter, DisplayModeAndPeriodLayout) {
  int isrule = 0, headratio = 0;
  TokenArray fast = Encoded("/2 a b c a");
  EXPECT_EQ(DisplayMode(&fast, &isrule, &headratio), 1);
  EXPECT_EQ(headratio, 0);
  TokenArray tabs = Encoded("2/2 a b c a b c a b");
  EXPECT_EQ(DisplayMode(&tabs, &isrule, &headratio), 1);
  EXPECT_EQ(headratio, 1);
  for (const char* text : {"X a", "?1 a", "#a", "S", "_transpose(2) a", "**2 a", "_retro a"}) {
    TokenArray item = Encoded(text);
    EXPECT_EQ(DisplayMode(&item, &isrule, &headratio), 0) << text;
  }

  // Two symbols a beat: periods between beats; the head's tab section breaks lines.
  Prod = 2.;
  EXPECT_EQ(Printed(fast, 1), "/2 a b • c a");
  EXPECT_EQ(Printed(tabs, 1), "2/2 a b • c a • ¬\rb c • a b");
  EXPECT_EQ(Printed(Encoded("1+2/2 a b c a b c a b"), 1), "1+2/2 a b • ¬\rc a • b c • ¬\ra b");
  // A last beat that is not full is filled with silences.
  EXPECT_EQ(Printed(Encoded("/2 a b c"), 1), "/2 a b • c -");
  // Mode 1 drops what only structures the text.
  EXPECT_EQ(Printed(Encoded("(= a b) mirror (: b a) ; c"), 1), "a b b a c");
  // On the time grid, every symbol is followed by its prolongations.
  EXPECT_EQ(Printed(Encoded("a b"), 0, 0, 1), "a _ b _");
}

TEST_F(ItemPrinter, TemplateMatching) {
  TokenArray item = Encoded("a b c");
  TokenArray tmpl = Encoded("_ _ c");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &item, &tmpl), OK);
  EXPECT_EQ(Dump(tmpl), "T3:2 T3:3 T3:5");
  TokenArray other = Encoded("_ _ a");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &item, &other), 0);
  // Different tempi at the heads; a template shorter than the item.
  TokenArray slow = Encoded("/2 _ _ c");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &item, &slow), 0);
  TokenArray shorter = Encoded("_ _");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &item, &shorter), 0);
  // Silences left at the end of the item and periods inside it are passed over.
  TokenArray rest = Encoded("a . b - -");
  TokenArray two = Encoded("_ _");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &rest, &two), OK);
  // Under a homomorphism the template takes the symbol whose image was matched.
  TokenArray mirrored = Encoded("mirror (= _ _)");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &item, &mirrored), 0);
  TokenArray ab = Encoded("b a");
  TokenArray m2 = Encoded("mirror (= _ _)");
  EXPECT_EQ(PrintArg(0, 1, 0, 0, 0, 1, stdout, -1, &ab, &m2), OK);
  EXPECT_EQ(Dump(m2), "T5:0 T0:8 T2:0 T3:2 T3:3 T0:9");
}

TEST_F(ItemPrinter, StructureHelpers) {
  TokenArray item = Encoded("(= a) (= b) (: a) {a . b, c}");
  // Words: (0,8) at 0, (T2,0) at 2, a at 4, ) at 6; (0,8) at 8, (T2,0) at 10, b at 12 ...
  EXPECT_EQ(SearchOrigin(&item, 18, 1), 12);
  EXPECT_EQ(SearchOrigin(&item, 18, 2), 4);
  EXPECT_EQ(SearchOrigin(&item, 18, 3), -1);
  int32_t sign = 0;
  EXPECT_EQ(SequenceField(&item, 24, &sign), 1);
  EXPECT_EQ(sign, kSignComma);
  EXPECT_EQ(SequenceField(&item, 34, &sign), 0);
  EXPECT_EQ(sign, kSignCloseBrace);
  EXPECT_EQ(AcceptControl(T11), 1);
  EXPECT_EQ(AcceptControl(T14), 0);
}

}  // namespace
