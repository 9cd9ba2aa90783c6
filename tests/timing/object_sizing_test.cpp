#include <initializer_list>
#include <vector>

#include "core/metronome_settings.h"
#include "core/random.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "timing/item_timing.h"
#include "timing/object_sizing.h"
#include "timing/performance.h"
#include "timing/phase_diagram.h"

namespace {

// Lines of a phase diagram written by hand over the prototypes a b c (slots 2 to
// 4), one position a column, one beat a position.
class Sizing : public PrototypeTest {
 protected:
  static constexpr int32_t kColumns = 12;

  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    Maxevent = 10;
    Maxconc = 3;
    Minconc = 1;
    Ratio = Prod = Kpress = 1.;
    ASSERT_EQ(MakeEventSpace(&lastcolumn), OK);
    p_T = GiveSpaceFor<int32_t>(kColumns);
    dated = GiveSpaceFor<char>(kColumns);
    ASSERT_TRUE(p_T != nullptr && dated != nullptr);
    for (int32_t c = 0; c < kColumns; ++c) {
      (*p_T)[c] = 0;
      (*dated)[c] = 0;
    }
    for (Hdl<int32_t>* t : {&start, &end, &cb, &ce, &bg, &eg, &tb, &te}) {
      *t = GiveSpaceFor<int32_t>(kColumns);
      ASSERT_NE(*t, nullptr);
    }
    for (int32_t j : {a, b, c}) {
      (*p_Dur)[j] = 1000;
      (*p_Tref)[j] = 1000;
    }
  }
  void TearDown() override {
    for (Hdl<int32_t>* t : {&start, &end, &cb, &ce, &bg, &eg, &tb, &te}) MyDisposeHandle(t);
    MyDisposeHandle(&dated);
    ReleasePhaseDiagram(0, &lastcolumn);
    ForceRatio = -1.;
    Nature_of_time = 1;
    PrototypeTest::TearDown();
  }

  // Line nseq with these cells from column 0; its last column is that of its -1.
  int32_t Line(int32_t nseq, std::initializer_list<PhaseCell> cells) {
    PhaseLine line = GiveSpaceFor<PhaseCell>(kColumns);
    int32_t c = 0, last = 0;
    for (PhaseCell v : cells) {
      if (v == -1) last = c;
      (*line)[c++] = v;
    }
    for (; c < kColumns; ++c) (*line)[c] = -1;
    MyDisposeHandle(&(*p_Seq)[nseq]);
    (*p_Seq)[nseq] = line;
    return last;
  }
  void Dates(std::initializer_list<int32_t> dates) {
    int32_t c = 0;
    for (int32_t d : dates) (*p_T)[c++] = d;
  }
  void Objects(std::initializer_list<int32_t> objects) {
    int32_t k = 2;
    for (int32_t j : objects) (*p_Instance)[k++].object = static_cast<int16_t>(j);
  }
  double Alpha(int32_t k) { return (*p_Instance)[k].alpha; }
  double Beta(int32_t k) { return (*p_Instance)[k].beta; }

  Hdl<int32_t> lastcolumn = nullptr;
  Hdl<char> dated = nullptr;
  Hdl<int32_t> start = nullptr, end = nullptr, cb = nullptr, ce = nullptr, bg = nullptr, eg = nullptr, tb = nullptr,
               te = nullptr;
};

// Striated time: an object takes the ratio of the span of its columns to its
// reference duration, then what its rescaling class accepts.
TEST_F(Sizing, StriatedRatios) {
  (*p_Tref)[a] = 500;
  (*p_FixScale)[b] = 1;
  (*p_OkExpand)[c] = 0;                        // may only compress
  Objects({a, b, c, SIMPLENOTE + 60, -a});
  const int32_t last = Line(0, {1, 2, 3, 4, 5, 0, 6, -1});
  Dates({0, 0, 750, 2750, 4250, 5000, 5000, 5500});
  ASSERT_EQ(Calculate_alpha(0, 0, 7, last, 1, dated), OK);
  EXPECT_EQ(Alpha(2), 1.5);   // 750 ms over p_Tref 500
  EXPECT_EQ(Alpha(3), 1.);    // never rescaled, on 2000 ms
  EXPECT_EQ(Alpha(4), 1.);    // only compressed, on 1500 ms
  EXPECT_EQ(Alpha(5), 0.75);  // a note of 1000 ms on 750
  EXPECT_EQ(Alpha(6), 0.);    // out-time
  EXPECT_EQ(Beta(2), 1.5);
  // Within [0.5, 2]: three times its reference gives 2.
  (*p_OkExpand)[c] = (*p_OkCompress)[c] = 0;
  (*p_AlphaMin)[c] = 0.5;
  (*p_AlphaMax)[c] = 2.;
  Dates({0, 0, 750, 2750, 5750, 6000, 6000, 6500});
  ASSERT_EQ(Calculate_alpha(0, 0, 7, last, 1, dated), OK);
  EXPECT_EQ(Alpha(4), 2.);
  // A forced ratio for all, out-time objects too.
  ForceRatio = 2.;
  ASSERT_EQ(Calculate_alpha(0, 0, 7, last, 1, dated), OK);
  for (int32_t k = 2; k <= 6; ++k) {
    EXPECT_EQ(Alpha(k), 2.) << k;
    EXPECT_EQ(Beta(k), 2.) << k;
  }
  // An instance beyond the table is refused.
  Line(1, {1, 11, -1});
  EXPECT_EQ(Calculate_alpha(1, 1, 7, 2, 1, dated), ABORT);
}

// A cyclic object repeats its period to fill its span.
TEST_F(Sizing, CyclicObjects) {
  (*p_PeriodMode)[a] = kModeMs;   // 200 ms before a period of 800
  (*p_BeforePeriod)[a] = 200.f;
  Objects({a});
  const int32_t last = Line(0, {1, 2, 0, 0, -1});
  Dates({0, 0, 1000, 2000, 3000});
  ASSERT_EQ(Calculate_alpha(0, 0, 4, last, 1, dated), OK);
  EXPECT_EQ(Alpha(2), 3.);
  EXPECT_EQ(Beta(2), 1.);
  EXPECT_EQ((*p_Instance)[2].periods, 3);   // 3.5 periods played
  (*p_ForceIntegerPeriod)[a] = 1;
  ASSERT_EQ(Calculate_alpha(0, 0, 4, last, 1, dated), OK);
  EXPECT_EQ(Alpha(2), 2.6);
  EXPECT_EQ((*p_Instance)[2].periods, 3);
  // A period in per cent stretches by beta, the count of beats kept.
  (*p_ForceIntegerPeriod)[a] = 0;
  (*p_PeriodMode)[a] = kModePercent;
  (*p_BeforePeriod)[a] = 20.f;
  ASSERT_EQ(Calculate_alpha(0, 0, 4, last, 1, dated), OK);
  EXPECT_DOUBLE_EQ(Beta(2), 3000. / 2600.);
  EXPECT_DOUBLE_EQ(Alpha(2), 3.);
  EXPECT_EQ((*p_Instance)[2].periods, 3);
  double alpha = 0.5, beta = 0.;
  int32_t periods = 1;
  EXPECT_EQ(FixDilationRatioInCyclicObject(a, 1., &alpha, &beta, &periods), 0);
  EXPECT_EQ(beta, 0.5);
  EXPECT_EQ(FixDilationRatioInCyclicObject(SIMPLENOTE + 60, 1., &alpha, &beta, &periods), 1);
}

// Smooth time: the first line follows the metronome; the others share each span
// between dated columns by the weights of their objects, and their silences date
// the columns where they end.
TEST_F(Sizing, SmoothRatios) {
  Nature_of_time = 0;
  Objects({a, b, SIMPLENOTE + 60});
  int32_t last = Line(0, {1, 2, 0, 4, -1});
  ASSERT_EQ(Calculate_alpha(0, 1, 4, last, 0, dated), OK);
  EXPECT_EQ(Alpha(2), 2.);   // two beats at 60 per minute on 1000 ms
  EXPECT_EQ(Alpha(4), 1.);
  Qclock = 0.;
  EXPECT_EQ(Calculate_alpha(0, 1, 4, last, 0, dated), ABORT);
  Qclock = 1.;

  Dates({0, 0, 0, 0, 0, 4000});
  (*dated)[1] = (*dated)[5] = 1;
  last = Line(1, {1, 2, 1, 0, 3, -1});
  ASSERT_EQ(Calculate_alpha(1, 1, 5, last, 0, dated), OK);
  EXPECT_EQ(Alpha(2), 1.);
  EXPECT_EQ((*p_T)[4], 3000);   // the silence of two beats ends there
  EXPECT_EQ((*dated)[4], 1);
  EXPECT_EQ(Alpha(3), 1.);      // what remains of the span

  // An object carried over a dated column gets its whole length.
  Dates({0, 0, 0, 1000, 0, 3000});
  for (int32_t c = 0; c < kColumns; ++c) (*dated)[c] = 0;
  (*dated)[1] = (*dated)[3] = (*dated)[5] = 1;
  last = Line(1, {1, 2, 0, 0, 0, -1});
  ASSERT_EQ(Calculate_alpha(1, 1, 5, last, 0, dated), OK);
  EXPECT_EQ(Alpha(2), 3.);

  // A prototype of no duration counts as 1000 ms instead of dividing by 0.
  (*p_Dur)[b] = 0;
  (*p_Tref)[b] = 0;
  Dates({0, 0, 0, 0, 0, 4000});
  for (int32_t c = 0; c < kColumns; ++c) (*dated)[c] = 0;
  (*dated)[1] = (*dated)[5] = 1;
  last = Line(1, {1, 2, 0, 3, 0, -1});
  ASSERT_EQ(Calculate_alpha(1, 1, 5, last, 0, dated), OK);
  EXPECT_EQ(Alpha(2), 2.);
  EXPECT_EQ(Alpha(3), 2.);
}

TEST_F(Sizing, Limits) {
  (*p_CoverBeg)[a] = (*p_CoverEnd)[a] = 0;
  (*p_MaxCoverBeg)[a] = (*p_MaxCoverEnd)[a] = 60;   // per cent, 120 % in all: unlimited
  (*p_CoverBeg)[b] = (*p_CoverEnd)[b] = 0;
  (*p_MaxCoverBeg)[b] = (*p_MaxCoverEnd)[b] = 40;
  (*p_ContBeg)[b] = 1;
  (*p_MaxBegGap)[b] = 100;
  (*p_ContEnd)[b] = 1;
  (*p_ContEndMode)[b] = kModePercent;                // Infpos per cent stays unlimited
  (*p_TruncBeg)[b] = 0;
  (*p_MaxTruncBeg)[b] = 30;
  (*p_TruncEnd)[b] = 1;
  Objects({a, b, SIMPLENOTE + 60});
  (*p_Instance)[2].beta = 1.;
  (*p_Instance)[3].beta = 2.;
  (*p_Instance)[4].beta = 0.5;
  Line(0, {1, 2, 3, 4, -1});
  ASSERT_EQ(SetLimits(0, cb, ce, bg, eg, tb, te), OK);
  EXPECT_EQ((*cb)[1], Infpos);
  EXPECT_EQ((*ce)[1], Infpos);
  EXPECT_EQ((*cb)[2], 800);      // 40 % of 2000 ms
  EXPECT_EQ((*ce)[2], 800);
  EXPECT_EQ((*bg)[2], 100);
  EXPECT_EQ((*eg)[2], Infpos);
  EXPECT_EQ((*tb)[2], 600);
  EXPECT_EQ((*te)[2], 2000);
  // A note has no limits: it may be covered without end and wholly truncated.
  EXPECT_EQ((*cb)[3], Infpos);
  EXPECT_EQ((*bg)[3], Infpos);
  EXPECT_EQ((*tb)[3], 500);
}

TEST_F(Sizing, IdealDates) {
  (*p_PivMode)[a] = kModePercent;
  (*p_PivPos)[a] = 50.f;
  (*p_PivPos)[b] = 100.f;   // ms
  Objects({a, b, SIMPLENOTE + 60, -c});
  for (int32_t k : {2, 3, 4, 5}) (*p_Instance)[k].alpha = (*p_Instance)[k].beta = 2.;
  Line(0, {1, 2, 3, 4, 5, -1});
  Dates({0, 1000, 2000, 3000, 4000, 5000});
  ASSERT_EQ(Fix(0, start, end, 1), OK);
  EXPECT_EQ((*start)[1], 0);      // the pivot in the middle of 2000 ms
  EXPECT_EQ((*end)[1], 2000);
  EXPECT_EQ((*start)[2], 1900);
  EXPECT_EQ((*end)[2], 3900);
  EXPECT_EQ((*start)[3], 3000);
  EXPECT_EQ((*end)[3], 5000);
  EXPECT_EQ((*start)[4], 4000);   // out-time
  EXPECT_EQ((*end)[4], 4000);
  PlayFromInsertionPoint = 1;
  ASSERT_EQ(Fix(0, start, end, 1), OK);
  EXPECT_EQ((*start)[1], 1000);
  PlayFromInsertionPoint = 0;
  // On the first line in smooth time, a continuation goes on at the rate of the object before.
  Line(0, {1, 2, 0, 1, -1});
  Dates({0, 0, 0, 0, 0});
  (*p_PivPos)[a] = 0.f;
  ASSERT_EQ(Fix(0, start, end, 0), OK);
  EXPECT_EQ((*end)[1], 2000);
  EXPECT_EQ((*end)[2], 1000);
  EXPECT_EQ((*end)[3], 1000);
}

TEST_F(Sizing, RandomTime) {
  int32_t date = 500;
  UsedRandom = 0;
  EXPECT_EQ(RandomTime(&date, 0), 1);
  EXPECT_EQ(date, 500);
  EXPECT_EQ(UsedRandom, 0);
  bool moved = false;
  for (int i = 0; i < 1000; ++i) {
    date = 3;
    RandomTime(&date, 100);
    EXPECT_GE(date, 0);
    EXPECT_LT(date, 103);
    moved = moved || date != 3;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(UsedRandom, 1);
}

}  // namespace
