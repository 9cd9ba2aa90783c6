#include <string>
#include <vector>

#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "platform/memory.h"
#include "tests/timing/expansion_fixture.h"
#include "timing/item_timing.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"

namespace {

class ItemTiming : public ExpansionTest {
 protected:
  // PolyMake on the item of a text; the item handle is kept for the test.
  int Make(const std::string& utf8, TokenArray* p_item = nullptr, double* p_approx = nullptr) {
    TokenArray* item = Own(nullptr);
    *item = Copy(Encoded(utf8));
    double approx = 0.;
    const int r = PolyMake(item, p_approx ? p_approx : &approx, 1);
    if (p_item != nullptr) *p_item = *item;
    return r;
  }
  TokenArray Copy(TokenArray a) {
    TokenArray c = GiveSpaceFor<int32_t>(HandleCount(a));
    CopyBuf(&a, &c);
    return c;
  }
  static std::string Message() { return U8(WindowText(wMessage)); }
};

TEST_F(ItemTiming, ShortAndEmptyItems) {
  TokenArray* none = Own(nullptr);
  EXPECT_EQ(PolyMake(none, nullptr, 1), ABORT);
  // One symbol is two words: it is timed as any item is.
  Quantization = 20;
  TokenArray item = nullptr;
  EXPECT_EQ(Make("a", &item), OK);
  EXPECT_EQ(Text(item), "*1/1 a");
  EXPECT_EQ(Quantization, 20);
  EXPECT_EQ(POLYconvert, 1);
  EXPECT_EQ(Make("{} {}"), 3);
  EXPECT_EQ(PolyOn, 0);
}

TEST_F(ItemTiming, RefusedItems) {
  responder.ExpectAlert("Incorrect polymetric expression(s): ‘{’ and ‘}’ are not balanced. Can't proceed further…");
  TokenArray* open = Own(Tokens({T0, kSignOpenBrace, T3, 2, T3, 3}));
  EXPECT_EQ(PolyMake(open, nullptr, 1), 0);
  responder.ExpectAlert("Error in polymetric expression.\rThe same expression contains both ‘•’ and a comma…");
  EXPECT_EQ(Make("a, b • c"), ABORT);
  EXPECT_EQ(Make("{/1 a b, /2 c}"), 0);
  EXPECT_EQ(Trace(), "Conflicting field duration (field 2)…\r");
  std::string deep;
  for (int i = 0; i < 1200; ++i) deep = "{" + deep + "a}";
  responder.ExpectAlert("Polymetric expression is nested too deeply (more than 1000 levels of braces). Can't proceed "
                        "further…");
  EXPECT_EQ(Make(deep), 0);
  EXPECT_EQ(PolyOn, 0);
}

// Lines are counted in 16 bits: more fields than that are refused, not wrapped.
TEST_F(ItemTiming, TooManyLines) {
  std::vector<int32_t> pairs = {T0, kSignOpenBrace};
  for (int i = 0; i < 33000; ++i) {
    if (i > 0) pairs.insert(pairs.end(), {T0, kSignComma});
    pairs.insert(pairs.end(), {T3, 2});
  }
  pairs.insert(pairs.end(), {T0, kSignCloseBrace});
  TokenArray* item = Own(Tokens(pairs));
  *item = Copy(*item);
  responder.ExpectAlert("Can't create 33001 lines in the phase diagram. Limit: 32767");
  EXPECT_EQ(PolyMake(item, nullptr, 1), 0);
}

TEST_F(ItemTiming, StartUpDefaults) {
  EXPECT_EQ(Quantization, 10);
  EXPECT_EQ(QuantizeOK, 1);
  EXPECT_EQ(SetUpTime, 100);
  EXPECT_EQ(Pclock, 1.);
  EXPECT_EQ(Qclock, 1.);
  EXPECT_EQ(NotSaidKpress, 1);
  EXPECT_EQ(FixedMaxQuantization, 0);
  EXPECT_EQ(Prod, 1.);
  EXPECT_EQ(Ratio, 0.);
  EXPECT_EQ(Pduration, 0.);
  EXPECT_EQ(Qduration, 1.);
  EXPECT_EQ(p_Seq, nullptr);
  EXPECT_EQ(p_Instance, nullptr);
}

TEST_F(ItemTiming, SerialToolsAndLargeExpansions) {
  TokenArray item = nullptr;
  EXPECT_EQ(Make("{_retro a b c, d e f}", &item), OK);
  EXPECT_EQ(Text(item), "*1/1 { *1/1 c b a , *1/1 d e f } *1/1");
  EXPECT_EQ(Maxlevel, 2);
  // More than 500 symbols: not shown as text.
  ShowMessages = 1;
  std::string many;
  for (int i = 0; i < 600; ++i) many += "a ";
  EXPECT_EQ(Make(many), OK);
  EXPECT_EQ(OkShowExpand, 0);
  EXPECT_EQ(U8(WindowText(wInfo)), "Expanded polymetric expression would contain 600 symbols…");
  EXPECT_EQ(Make("a b c"), OK);
  EXPECT_EQ(OkShowExpand, 1);
}

struct DurationCase {
  const char* item;
  const char* expanded;
  const char* message;
};

// The Message window's duration line: without compression, with it, with tempo signs.
TEST_F(ItemTiming, DurationLine) {
  ShowMessages = 1;
  const DurationCase cases[] = {
      {"a b c", "*1/1 a b c", "Dur = 3 ticks  Prod = 1  [9 objects]  (no compression)"},
      // The first scale, 2, counts in the positions: a symbol of 2/3 beat is 4 of 6.
      {"_tempo(3/2) a b c", "*1/1 *2/3 a b c", "Dur = 2 ticks  Prod = 6  [9 objects]  (no compression)"},
      // Compressed symbols take lines of their own.
      {"/1000 a b c", "*1/1 *1/1000 a b c", "Dur = 3/1000 = 0.0 ticks  Prod = 1001  [12 objects]  Comp = 11"},
      {"{a b, c d e} f", "*1/1 { *1/1 a b , *2/3 c d e } *1/1 f",
       "Dur = 3 ticks  Prod = 3  [13 objects]  (no compression)"},
  };
  for (const DurationCase& c : cases) {
    TokenArray item = nullptr;
    EXPECT_EQ(Make(c.item, &item), OK) << c.item;
    EXPECT_EQ(Text(item), c.expanded) << c.item;
    EXPECT_EQ(Message(), c.message) << c.item;
  }
}

// With a metronome of 60 and 10 ms, 1000 positions a beat make a rate of 11:
// Ratio becomes 1001, the nearest multiple of 11 that keeps 91 columns a beat.
TEST_F(ItemTiming, QuantizationThatCompresses) {
  EXPECT_EQ(Make("/1000 a b c"), OK);
  EXPECT_EQ(Kpress, 11.);
  EXPECT_EQ(Ratio, 1001.);
  EXPECT_EQ(Prod, 1001.);
  EXPECT_EQ(Pduration, 3.);
  EXPECT_EQ(Qduration, 1000.);
  EXPECT_EQ(POLYconvert, 1);
  struct ClassCase {
    double x;
    uint32_t column;
  } columns[] = {{-3., 0}, {0., 0}, {0.5, 0}, {1., 1}, {11., 1}, {11.2, 2}, {12., 2}, {22., 2}, {23., 3}};
  for (const ClassCase& c : columns) EXPECT_EQ(Class(c.x), c.column) << c.x;
  // Without compression a position is its column.
  Kpress = 1.;
  EXPECT_EQ(Class(11.7), 11u);
  Kpress = 4.;
  EXPECT_EQ(Class(4.), 1u);
  EXPECT_EQ(Class(5.), 2u);
  Kpress = 0.;   // never expected: taken as 1
  EXPECT_EQ(Class(7.), 7u);
  EXPECT_EQ(Kpress, 1.);
  EXPECT_EQ(Class(1e12), 4294967295u);
  // Without a metronome nothing is compressed.
  Pclock = 0.;
  EXPECT_EQ(Make("/1000 a b c"), OK);
  EXPECT_EQ(Kpress, 1.);
  EXPECT_EQ(Prod, 1000.);
}

// Speeds whose least common multiple passes 2^32: Prod keeps the last one that
// fits, and the notice says so once.
TEST_F(ItemTiming, PositionsPerBeatStayBelowTheBound) {
  SaidTooComplex = 0;
  Pclock = 0.;
  EXPECT_EQ(Make("/65537 a /65539 b /3 c"), OK);
  EXPECT_LT(Prod, 4294967295.);
  EXPECT_GE(Prod, 65537.);
  EXPECT_EQ(U8(WindowText(wInfo)), "Formula is too complex. Roundings are performed…");
  FlashInfo("");
  EXPECT_EQ(Make("/65537 a /65539 b"), OK);
  EXPECT_EQ(WindowText(wInfo), "");
  // Within the bound it is exact.
  SaidTooComplex = 0;
  EXPECT_EQ(Make("/3 a /4 b /6 c"), OK);
  EXPECT_EQ(Prod, 12.);
  EXPECT_EQ(WindowText(wInfo), "");
}

TEST_F(ItemTiming, ComplexItemsWithoutQuantization) {
  QuantizeOK = 0;
  // Rate 6: recommended once, while the question was never answered.
  responder.ExpectQuestion("This item is quite complex. Quantization is recommended (compression rate > 6). Set it to "
                           "10ms",
                           2);
  EXPECT_EQ(Make("/500 a"), OK);
  EXPECT_EQ(Kpress, 1.);
  EXPECT_EQ(QuantizeOK, 0);
  EXPECT_EQ(Make("/500 a"), OK);
  // Rate 101: unavoidable; yes turns quantization on and compresses.
  responder.ExpectQuestion("This item is too complex. Quantization is unavoidable. Set it to 10ms", 1);
  EXPECT_EQ(Make("/10000 a"), OK);
  EXPECT_EQ(QuantizeOK, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(Kpress, 101.);
  EXPECT_EQ(Ratio, 9999.);
  // Cancel, then abort.
  QuantizeOK = 0;
  responder.ExpectQuestion("This item is too complex. Quantization is unavoidable. Set it to 10ms", 3);
  responder.ExpectQuestion("Do you really want to abort this job", 2);
  EXPECT_EQ(Make("/10000 a"), ABORT);
  EXPECT_EQ(NotSaidKpress, 1);
  EXPECT_EQ(PolyOn, 0);
  // Cancelled twice (as a batch run cancels every prompt after a wrong answer): the
  // job ends instead of asking again.
  responder.ExpectQuestion("This item is too complex. Quantization is unavoidable. Set it to 10ms", 3);
  responder.ExpectQuestion("Do you really want to abort this job", 3);
  EXPECT_EQ(Make("/10000 a"), ABORT);
}

// A small polymetric item: the lines of its fields and levels, and the tables made for it.
TEST_F(ItemTiming, PhaseDiagramSizes) {
  double approx = 0.;
  EXPECT_EQ(Make("{a b, {c, d e} f} _vel(64) g&", nullptr, &approx), OK);
  EXPECT_EQ(Minconc, 4);    // three field lines, one tie
  EXPECT_EQ(Maxlevel, 3);   // two brace levels
  EXPECT_EQ(Maxconc, 5);
  EXPECT_EQ(Maxevent, 3 + 7 + 5 + 1);   // seven symbols, the lines and one
  EXPECT_EQ(Prod, 2.);
  EXPECT_EQ(approx, 13.);                // the positions of every field, plus 1
  Hdl<int32_t> lastcolumn = nullptr;
  EXPECT_EQ(MakeEventSpace(&lastcolumn), OK);
  EXPECT_EQ(HandleCount(lastcolumn), Maxconc);
  EXPECT_EQ(HandleCount(p_Seq), Maxconc);
  EXPECT_EQ(HandleCount(p_Instance), Maxevent);
  EXPECT_EQ(HandleCount(p_ObjectSpecs), Maxevent);
  for (int32_t i = 0; i < Maxconc; ++i) EXPECT_EQ((*p_Seq)[i], nullptr);
  EXPECT_EQ((*p_Instance)[5].contparameters.values, nullptr);
  // Lines, attachments and values are released with the tables.
  Hdl<double> im = GiveSpaceFor<double>(Maxconc);
  Hdl<int32_t> linecol = GiveSpaceFor<int32_t>(Maxconc);
  int32_t nmax = -1;
  EXPECT_EQ(MakeNewLineInPhaseTable(0, &nmax, im, 20., linecol), 1);
  Hdl<ObjectSpecs> specs = GiveSpaceFor<ObjectSpecs>(1);
  (*specs)->waitlist = GiveSpaceFor<SpecNode>(1);
  (**(*specs)->waitlist) = SpecNode{3, GiveSpaceFor<SpecNode>(1)};
  (**(**(*specs)->waitlist).next) = SpecNode{4, nullptr};
  (*specs)->scriptlist = nullptr;
  (*specs)->switches = GiveSpaceFor<int32_t>(16);
  (*p_ObjectSpecs)[2] = specs;
  (*p_Instance)[2].contparameters = InstanceParameters{1, GiveSpaceFor<InstanceValue>(1)};
  (*(*p_Instance)[2].contparameters.values)[0] = InstanceValue{0., 1., 0, 2, 1, -1, 2, GiveSpaceFor<Coordinates>(2)};
  const long before = plat::LiveBlockCount();
  EXPECT_EQ(ReleasePhaseDiagram(nmax, &lastcolumn), OK);
  EXPECT_EQ(plat::LiveBlockCount(), before - 11);
  EXPECT_EQ(p_Seq, nullptr);
  EXPECT_EQ(p_Instance, nullptr);
  EXPECT_EQ(p_ObjectSpecs, nullptr);
  EXPECT_EQ(lastcolumn, nullptr);
  // Releasing again finds nothing.
  EXPECT_EQ(ReleasePhaseDiagram(0, &lastcolumn), OK);
  MyDisposeHandle(&im);
  MyDisposeHandle(&linecol);
}

// Placement on a diagram of 4 lines, Minconc 1 (lines 2 and 3 take overflow), 31 columns.
class Placement : public ItemTiming {
 protected:
  void SetUp() override {
    ItemTiming::SetUp();
    Maxconc = 4;
    Minconc = 1;
    Maxevent = 40;
    Quantization = 10;
    ASSERT_EQ(MakeEventSpace(&lastcolumn), OK);
    im = GiveSpaceFor<double>(Maxconc);
    linecol = GiveSpaceFor<int32_t>(Maxconc);
    ASSERT_EQ(MakeNewLineInPhaseTable(0, &nmax, im, kMaxcol, linecol), 1);
  }
  void TearDown() override {
    ReleasePhaseDiagram(nmax, &lastcolumn);
    MyDisposeHandle(&im);
    MyDisposeHandle(&linecol);
    ItemTiming::TearDown();
  }
  int Put(int mode, int32_t line, uint32_t col, int32_t k, int force = 0) {
    nseq = line;
    return Plot(mode, &nextline, &nextcol, &skipped, force, &nmax, linecol, im, p_Seq, &nseq, kMaxcol, col, k);
  }
  PhaseCell Cell(int32_t line, int32_t col) const { return (*(*p_Seq)[line])[col]; }

  static constexpr double kMaxcol = 30.;
  Hdl<int32_t> lastcolumn = nullptr;
  Hdl<double> im = nullptr;
  Hdl<int32_t> linecol = nullptr;
  int32_t nmax = -1, nextline = 0, nextcol = 0, nseq = 0;
  char skipped = 0;
};

TEST_F(Placement, LinesStackAndSkip) {
  EXPECT_EQ(HandleCount((*p_Seq)[0]), 31);
  EXPECT_EQ(Cell(0, 0), 1);
  EXPECT_EQ((*im)[0], 0.);   // one Kpress before position 1
  // A line index at Maxconc is never made.
  EXPECT_EQ(MakeNewLineInPhaseTable(4, &nmax, im, kMaxcol, linecol), 0);
  EXPECT_EQ(U8(WindowText(wInfo)), "Some objects have been skipped…");
  ToldSkipped = 0;
  FlashInfo("");
  // An object in place, then two that find it taken go to the overflow lines.
  EXPECT_EQ(Put(0, 0, 5, 2), 1);
  EXPECT_EQ(Put(0, 0, 5, 3), 1);
  EXPECT_EQ(Put(0, 0, 5, 4), 1);
  EXPECT_EQ(Cell(0, 5), 2);
  EXPECT_EQ(Cell(2, 5), 3);
  EXPECT_EQ(Cell(3, 5), 4);
  EXPECT_EQ(nmax, 3);
  // Every line taken: one column later.
  EXPECT_EQ(Put(0, 0, 5, 5), 1);
  EXPECT_EQ(Cell(2, 6), 5);
  EXPECT_EQ(skipped, 0);
  // Forced, an object overwrites another, which is then no object.
  (*p_Instance)[2].object = 7;
  EXPECT_EQ(Put(0, 0, 5, 6, 1), 1);
  EXPECT_EQ(Cell(0, 5), 6);
  EXPECT_EQ((*p_Instance)[2].object, 0);
  // The cursor past the lines of its column goes on in the next one.
  nextcol = 9;
  nextline = 4;
  EXPECT_EQ(Put(1, 0, 9, 8), 1);
  EXPECT_EQ(Cell(2, 10), 8);
  // An earlier column, as the next field of an expression comes back to, is searched
  // from its first overflow line, not from where the cursor stands.
  EXPECT_EQ(Put(1, 0, 5, 12), 1);
  EXPECT_EQ(Cell(3, 6), 12);
  // An object may wait 200 / Quantization = 20 columns, no more, unless forced: every
  // overflow cell of columns 9 to 28 is taken.
  for (int32_t col = 9; col <= 28; ++col)
    for (int32_t line : {2, 3}) (*(*p_Seq)[line])[col] = 13;
  EXPECT_EQ(Put(1, 0, 9, 14), 1);
  EXPECT_EQ(Cell(2, 29), 14);   // 20 columns late
  EXPECT_EQ(skipped, 0);
  (*(*p_Seq)[3])[29] = 13;
  EXPECT_EQ(Put(1, 0, 9, 9), 1);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(U8(WindowText(wInfo)), "Some objects have been skipped…");
  FlashInfo("");
  // A second skip says nothing more.
  nextcol = 30;
  EXPECT_EQ(Put(1, 0, 30, 10, 1), 1);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(WindowText(wInfo), "");
  // Beyond the line's last column nothing is written.
  EXPECT_EQ(Put(0, 0, 31, 11), 1);
  EXPECT_EQ(skipped, 1);
}

TEST_F(Placement, CarriersAndTheClosingLine) {
  // Mode 2: the first line with room; a carrier with nothing attached needs no new line.
  EXPECT_EQ(Put(0, 0, 3, 2), 1);
  EXPECT_EQ(Put(2, 0, 3, 3), 1);
  EXPECT_EQ(skipped, 1);
  (*p_ObjectSpecs)[3] = GiveSpaceFor<ObjectSpecs>(1);
  **(*p_ObjectSpecs)[3] = ObjectSpecs{nullptr, nullptr, nullptr};
  EXPECT_EQ(Put(2, 0, 3, 3), 1);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(nseq, 1);
  EXPECT_EQ(Cell(1, 3), 3);
  // Mode 3: line Minconc, else overflow for an instance with something attached.
  EXPECT_EQ(Put(3, 0, 4, 4), 1);
  EXPECT_EQ(Cell(1, 4), 4);
  EXPECT_EQ(Put(3, 0, 4, 5), 1);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(WindowText(wInfo), "");   // given up without a notice
  (*p_ObjectSpecs)[5] = GiveSpaceFor<ObjectSpecs>(1);
  **(*p_ObjectSpecs)[5] = ObjectSpecs{nullptr, nullptr, nullptr};
  EXPECT_EQ(Put(3, 0, 4, 5), 1);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(Cell(2, 4), 5);
}

TEST_F(Placement, ContinuationsAndProgress) {
  // An object of 3 positions after its first: zeros in the next three columns.
  (*im)[0] = 4.;
  EXPECT_EQ(PutZeros(0, im, linecol, 0, kMaxcol, 3., &nmax), 1);
  EXPECT_EQ(Cell(0, 5), 0);
  EXPECT_EQ(Cell(0, 7), 0);
  EXPECT_EQ(Cell(0, 8), 1);
  EXPECT_EQ((*im)[0], 7.);
  EXPECT_EQ((*linecol)[0], 7);
  // An object in the way stays.
  EXPECT_EQ(Put(0, 0, 9, 2), 1);
  EXPECT_EQ(PutZeros(0, im, linecol, 0, kMaxcol, 2., &nmax), 1);
  EXPECT_EQ(Cell(0, 8), 0);
  EXPECT_EQ(Cell(0, 9), 2);
  // Too fast: only the position moves.
  EXPECT_EQ(PutZeros(1, im, linecol, 0, kMaxcol, 5., &nmax), 1);
  EXPECT_EQ(Cell(0, 12), 1);
  EXPECT_EQ((*im)[0], 14.);
  // Past the estimated size.
  EXPECT_EQ(PutZeros(0, im, linecol, 0, kMaxcol, 100., &nmax), ABORT);
  EXPECT_EQ(Trace(), "\rUnexpected overflow in PutZeros(). You may send this project to the designer");
  EXPECT_EQ(PutZeros(0, im, linecol, 4, kMaxcol, 1., &nmax), 0);
  // Progress every 50 instances.
  ShowMessages = 1;
  ShowProgress(49);
  EXPECT_EQ(U8(WindowText(wInfo)), "Some objects have been skipped…");
  ShowProgress(50);
  EXPECT_EQ(U8(WindowText(wInfo)), "Time-objects created: 50.  Estimated: 39");
}

// The memory the user allows is a heap of 1 MB here; the item is 12000 symbols of
// 1/50 beat, as many positions, each 20 ms at the default metronome of 60.
class LargeItem : public BoundedHeapTest {
 protected:
  void SetUp() override {
    BoundedHeapTest::SetUp();
    TEH[wAlphabet]->SetText("a b c\r");
    ASSERT_EQ(CompileAlphabet(), OK);
    item = GiveSpaceFor<int32_t>(2 * kSymbols + 8);
    const int32_t head[] = {T0, kSignSpeed, T1, 0, T1, 50};
    for (int32_t i = 0; i < 6; ++i) (*item)[i] = head[i];
    for (int32_t i = 0; i < kSymbols; ++i) {
      (*item)[6 + 2 * i] = T3;
      (*item)[6 + 2 * i + 1] = 2;
    }
    (*item)[6 + 2 * kSymbols] = (*item)[6 + 2 * kSymbols + 1] = -1;
  }
  static plat::Reply Typed(const char* text, int item = 1) {
    plat::Reply r;
    r.item = item;
    r.text = text;
    return r;
  }
  static constexpr int32_t kSymbols = 12000;
  TokenArray item = nullptr;
};

TEST_F(LargeItem, TooLargeEstimateIsRefusedWithTheQuestion) {
  responder.ExpectQuestion("Item is large. Change quantization", 3);
  responder.ExpectQuestion("Do you really want to abort this job", 2);
  EXPECT_EQ(PolyMake(&item, nullptr, 1), ABORT);
  EXPECT_EQ(PolyOn, 0);
  EXPECT_EQ(Kpress, 1.);
  EXPECT_EQ(p_Seq, nullptr);
  // Both cancelled: the job ends instead of asking again.
  responder.ExpectQuestion("Item is large. Change quantization", 3);
  responder.ExpectQuestion("Do you really want to abort this job", 3);
  EXPECT_EQ(PolyMake(&item, nullptr, 1), ABORT);
  // The same from the quantization prompt.
  responder.ExpectQuestion("Item is large. Change quantization", 1);
  responder.ExpectAlert("Quantization of 10ms may be increased to reduce memory requirement (20ms will work)");
  responder.Expect(plat::PromptKind::TextEntry, "Set quantization to…", Typed("", 2));
  responder.ExpectQuestion("Do you want to abort this job (answer ‘no’ to get another option)", 1);
  EXPECT_EQ(PolyMake(&item, nullptr, 1), ABORT);
  EXPECT_EQ(Quantization, 10);
}

TEST_F(LargeItem, RaisedQuantizationCompresses) {
  responder.ExpectQuestion("Item is large. Change quantization", 1);
  responder.ExpectAlert("Quantization of 10ms may be increased to reduce memory requirement (20ms will work)");
  // A value not above the current one is questioned.
  responder.Expect(plat::PromptKind::TextEntry, "Set quantization to…", Typed("10"));
  responder.ExpectQuestion("Are you sure you don't want to increase the current quantization", 1);
  responder.Expect(plat::PromptKind::TextEntry, "Set quantization to…", Typed("20"));
  double approx = 0.;
  EXPECT_EQ(PolyMake(&item, &approx, 1), OK);
  EXPECT_EQ(Quantization, 20);
  EXPECT_EQ(FixedMaxQuantization, 0);
  EXPECT_EQ(Kpress, 2.);
  EXPECT_EQ(Prod, 50.);
  EXPECT_EQ(approx, kSymbols + 1.);
  EXPECT_EQ(Dirty[wSettings], 1);
}

TEST_F(LargeItem, MetronomeAndQuantizationAreAskedFor) {
  Pclock = 0.;
  QuantizeOK = 0;
  responder.ExpectQuestion("Item is large. Use quantization", 1);
  responder.ExpectAlert("Quantization is required but you must set a metronom value");
  // A metronome of 0 or less is refused.
  responder.Expect(plat::PromptKind::TextEntry, "Set metronome to…", Typed("0"));
  responder.ExpectAlert("Incorrect value: the metronome must be more than 0 beats a minute");
  responder.Expect(plat::PromptKind::TextEntry, "Set metronome to…", Typed("-5"));
  responder.ExpectAlert("Incorrect value");
  responder.Expect(plat::PromptKind::TextEntry, "Set metronome to…", Typed("120"));
  responder.ExpectQuestion("Set ‘Quantize’ to true (no other way!)", 1);
  EXPECT_EQ(PolyMake(&item, nullptr, 1), OK);
  EXPECT_EQ(Qclock, 2.);
  EXPECT_EQ(Pclock, 1.);
  EXPECT_EQ(QuantizeOK, 1);
  EXPECT_EQ(Kpress, 2.);
  // 12000 compressed symbols would take as many lines: 39 are kept for the memory.
  EXPECT_EQ(Maxconc, 39);
  EXPECT_EQ(U8(WindowText(wMessage)), "Dur = 240 ticks  Prod = 50  [12043 objects]  Comp = 2");
}

}  // namespace
