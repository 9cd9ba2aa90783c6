// Time-setting and constraint solving of phase diagrams written by hand, the way the
// filling lays them out: one line per field, an instance index where an object
// starts, 0 where it goes on, 1 for a silence, -1 at the end of the line.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/derivation.h"
#include "midi/midi_driver.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/sound.h"
#include "tests/soundobjects/prototype_fixture.h"
#include "timing/constraint_solver.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"
#include "timing/time_setting.h"

namespace {

// A diagram over the prototypes a b c (slots 2 to 4) of 1000 ms, one position a
// column and one beat a position, at the metronome 60 in striated time.
class TimeSettingTest : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    for (int32_t j : {a, b, c}) {
      (*p_Dur)[j] = 1000;
      (*p_Tref)[j] = 1000;
    }
    Ratio = Prod = Kpress = 1.;
    Pclock = Qclock = 1.;
    Nature_of_time = 1;
    CorrectionFactor = 1.;
    ShowMessages = 0;
    Make(12);
    trace_ = WindowText(wTrace).size();
    mark_ = Jmessage;
  }
  void TearDown() override {
    MyDisposeHandle(&legato);
    ReleasePhaseDiagram(nmax, &lastcolumn);
    PrototypeTest::TearDown();
  }

  // An empty diagram for instances 0 to n - 1.
  void Make(int32_t n) {
    MyDisposeHandle(&legato);
    ReleasePhaseDiagram(nmax, &lastcolumn);
    Maxevent = n;
    Maxconc = 4;
    Minconc = 2;
    ASSERT_EQ(MakeEventSpace(&lastcolumn), OK);
    legato = GiveSpaceFor<int16_t>(n);
    ASSERT_NE(legato, nullptr);
    for (int32_t k = 0; k < n; ++k) (*legato)[k] = 0;
    (*p_Instance)[1].object = 1;
    nmax = -1;
    maxseq = 0;
    kmax = 1;
  }
  // Line nseq with these cells from column 0.
  void Line(int32_t nseq, std::initializer_list<PhaseCell> cells) {
    PhaseLine line = GiveSpaceFor<PhaseCell>(static_cast<int64_t>(cells.size()));
    ASSERT_NE(line, nullptr);
    int32_t col = 0;
    for (PhaseCell v : cells) {
      if (v == -1) (*lastcolumn)[nseq] = col;
      (*line)[col++] = v;
    }
    MyDisposeHandle(&(*p_Seq)[nseq]);
    (*p_Seq)[nseq] = line;
    nmax = std::max(nmax, nseq);
    maxseq = std::max(maxseq, (*lastcolumn)[nseq] + 1);
  }
  // The objects of instances 2, 3 ...
  void Objects(std::initializer_list<int32_t> objects) {
    int32_t k = 2;
    for (int32_t j : objects) (*p_Instance)[k++].object = static_cast<int16_t>(j);
    kmax = k - 1;
  }
  int Set(int bigitem = 0) {
    if (p_T == nullptr) {
      p_T = GiveSpaceFor<int32_t>(maxseq + 2);
      if (p_T == nullptr) return ABORT;
      for (int32_t i = 0; i < maxseq + 2; ++i) (*p_T)[i] = 0;
    }
    return SetTimeObjects(bigitem, lastcolumn, maxseq, &nmax, &kmax, &tmin, &tmax, legato);
  }
  using Span = std::pair<int32_t, int32_t>;
  static Span Dates(int32_t k) { return {(*p_Instance)[k].starttime, (*p_Instance)[k].endtime}; }
  static std::vector<int32_t> ColumnDates(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i) v.push_back((*p_T)[i]);
    return v;
  }
  // What the Trace window received since the test began.
  std::string NewTrace() const { return U8(WindowText(wTrace).substr(trace_)); }
  // The Message window's history since the last look, oldest first.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (int i = mark_; i != Jmessage;) {
      i = (i + 1) % kMessageHistory;
      out.push_back(U8(*(*p_MessageMem)[i]));
    }
    mark_ = Jmessage;
    return out;
  }
  static plat::Reply Key(const std::string& k) {
    plat::Reply r;
    r.text = k;
    return r;
  }
  static plat::Reply Button(int item) {
    plat::Reply r;
    r.item = item;
    return r;
  }
  void ExpectKey(const std::string& k) { responder.Expect(plat::PromptKind::KeyWait, "Type answer!", Key(k)); }

  // a b c one after the other, where b may not be covered at its beginning and is
  // not relocated but within delay ms; a lasts 1000 + overlap ms whatever its span.
  void Overlap(int32_t overlap, int32_t delay) {
    (*p_FixScale)[a] = 1;
    (*p_Dur)[a] = 1000 + overlap;
    (*p_CoverBeg)[b] = 0;
    (*p_CoverBegMode)[b] = kModeMs;
    (*p_MaxCoverBeg)[b] = 0;
    (*p_OkRelocate)[b] = 0;
    (*p_MaxDelay)[b] = delay;
    Objects({a, b, c});
    Line(0, {1, 2, 3, 4, -1});
  }

  Hdl<int32_t> lastcolumn = nullptr;
  Hdl<int16_t> legato = nullptr;
  int32_t nmax = -1, maxseq = 0, kmax = 1, tmin = 0, tmax = 0;
  std::size_t trace_ = 0;
  int mark_ = 0;
};

// A sequence that nothing constrains takes the metronome's dates: each object spans
// its columns.
TEST_F(TimeSettingTest, SimpleSequenceAtTwoMetronomeValues) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  struct Case {
    double pclock, qclock, ratio;
    std::vector<int32_t> columns;
    std::vector<Span> dates;
  };
  const Case cases[] = {
      {1., 1., 1., {0, 1000, 2000, 3000, 4000}, {{0, 1000}, {1000, 2000}, {2000, 3000}}},   // 60 a minute
      {1., 2., 1., {0, 500, 1000, 1500, 2000}, {{0, 500}, {500, 1000}, {1000, 1500}}},      // 120 a minute
      {1., 1., 4., {0, 250, 500, 750, 1000}, {{0, 250}, {250, 500}, {500, 750}}},           // 4 positions a beat
  };
  for (const Case& t : cases) {
    Pclock = t.pclock;
    Qclock = t.qclock;
    Ratio = t.ratio;
    ASSERT_EQ(Set(), OK);
    EXPECT_EQ(ColumnDates(1, 5), t.columns) << t.qclock << " " << t.ratio;
    for (int32_t k = 2; k <= 4; ++k) EXPECT_EQ(Dates(k), t.dates[k - 2]) << k;
    EXPECT_EQ(tmin, 0);
    EXPECT_EQ(tmax, t.dates[2].second);
  }
  // The item's extent runs from its first object to its last, silences aside.
  Objects({a, b});
  Line(0, {1, 1, 2, 3, 1, -1});
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(tmin, 250);
  EXPECT_EQ(tmax, 750);
  // The lines now span the columns of the item and one more, ended past their end.
  EXPECT_EQ(HandleCount((*p_Seq)[0]), maxseq + 2);
  EXPECT_EQ((*(*p_Seq)[0])[maxseq + 1], -1);
}

// An object that may not be covered at its beginning, overlapped by 30 ms: shifted
// when its delay limit allows it; else the tempo is broken when the column may be;
// else its beginning is truncated.
TEST_F(TimeSettingTest, OverlapRemedies) {
  Overlap(30, 50);
  // With no constraint at all, b is left where it is, covered.
  NoConstraint = 1;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(3), Span(1000, 2000));
  NoConstraint = 0;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1030));
  EXPECT_EQ(Dates(3), Span(1030, 2030));   // shifted
  EXPECT_EQ((*p_Instance)[3].TrBeg, 0);
  EXPECT_EQ(Dates(4), Span(2000, 3000));   // c may be covered
  EXPECT_EQ(ColumnDates(1, 4), (std::vector<int32_t>{0, 1000, 2000, 3000}));

  // Beyond the delay limit, b's column may break the tempo since a (which extends
  // the line) may: everything after it is delayed, the lines are set again.
  (*p_MaxDelay)[b] = 20;
  (*p_TruncBegMode)[b] = kModeMs;
  (*p_MaxTruncBeg)[b] = 40;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(ColumnDates(1, 4), (std::vector<int32_t>{0, 1030, 2030, 3030}));
  EXPECT_EQ(Dates(3), Span(1030, 2030));
  EXPECT_EQ(Dates(4), Span(2030, 3030));
  EXPECT_EQ((*p_Instance)[3].TrBeg, 0);
  EXPECT_EQ(tmax, 3030);

  // A column that may not break the tempo: the covering is truncated.
  (*p_BreakTempo)[a] = 0;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(ColumnDates(1, 4), (std::vector<int32_t>{0, 1000, 2000, 3000}));
  EXPECT_EQ(Dates(3), Span(1030, 2000));
  EXPECT_EQ((*p_Instance)[3].TrBeg, 30);
  EXPECT_EQ(Dates(4), Span(2000, 3000));

  // Nothing of b may be truncated either: the end of a is.
  (*p_MaxTruncBeg)[b] = 0;
  (*p_TruncEnd)[a] = 1;
  (*p_OkRelocate)[a] = 0;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1000));
  EXPECT_EQ((*p_Instance)[2].TrEnd, 30);
  EXPECT_EQ(Dates(3), Span(1000, 2000));
  EXPECT_EQ((*p_Instance)[3].TrBeg, 0);
}

// A tempo break below 4 ms stays where it is; from 4 ms on it moves every later
// column, also those of the other lines, and the lines are set again.
TEST_F(TimeSettingTest, TempoBreakAndRestart) {
  (*p_MaxDelay)[b] = 0;
  for (const auto& [overlap, later] : {std::pair{3, 0}, std::pair{4, 4}}) {
    SCOPED_TRACE(overlap);
    Overlap(overlap, 0);
    Objects({a, b, c, SIMPLENOTE + 60});
    Line(1, {1, 5, 0, 0, 0, 0, -1});
    MyDisposeHandle(&p_T);
    ASSERT_EQ(Set(), OK);
    // Columns 5 to 7 are those of line 1 only, the last one past its end.
    ASSERT_EQ(maxseq, 7);
    EXPECT_EQ(ColumnDates(1, 7), (std::vector<int32_t>{0, 1000 + overlap, 2000 + overlap, 3000 + overlap,
                                                        4000 + later, 5000 + later, 6000 + later}));
    EXPECT_EQ(Dates(3), Span(1000 + overlap, 2000 + overlap));
    EXPECT_EQ(Dates(4), Span(2000 + overlap, 3000 + overlap));
    EXPECT_EQ(Dates(5), Span(0, 5000 + later));   // the note on line 1 spans to column 6
  }
  // Shown, the restart lists the dates of every column after the break.
  DisplayTimeSet = 1;
  MyDisposeHandle(&p_T);
  for (int n = 0; n < 3; ++n) responder.Expect(plat::PromptKind::Alert, "Time-setting paused.", Button(1));
  ASSERT_EQ(Set(), OK);
  const std::string trace = NewTrace();
  EXPECT_NE(trace.find("\rBroke tempo. T[i], i = 1,maxseq:\r0 1004 2004 3004 4004 5004 6004 \rSequence #1\r"),
            std::string::npos)
      << trace;
}

// The columns an object goes on over are delayed with it; the columns of the other
// lines after it are not, for a break below 4 ms.
TEST_F(TimeSettingTest, ContinuationColumnsCarryTheBreak) {
  Overlap(3, 0);
  Line(0, {1, 2, 3, 0, 0, -1});
  Objects({a, b, SIMPLENOTE + 60});
  Line(1, {1, 4, 0, 0, 0, 0, 0, -1});
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(ColumnDates(1, 7), (std::vector<int32_t>{0, 1003, 2003, 3003, 4003, 5000, 6000}));
  EXPECT_EQ(Dates(3), Span(1003, 4003));
}

// A gap before an object that asks continuity at its beginning and can't move
// forward: the object before is revised; when it can't move either the line has no
// solution, and continuity is released after overlapping.
TEST_F(TimeSettingTest, ContinuityRevisesThePreviousObject) {
  (*p_FixScale)[a] = 1;
  (*p_Dur)[a] = 900;
  (*p_ContBeg)[b] = 1;
  (*p_MaxBegGap)[b] = 0;
  (*p_OkRelocate)[b] = 0;
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(100, 1000));   // a delayed to end where b starts
  EXPECT_EQ(Dates(3), Span(1000, 2000));
  EXPECT_TRUE(Messages().empty());

  (*p_OkRelocate)[a] = 0;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 900));
  EXPECT_EQ(Dates(3), Span(1000, 2000));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Releasing overlapping", "Releasing continuity"}));
  EXPECT_EQ(U8(WindowText(wInfo)), "Must release constraints…");
}

// Smooth time: the first line lays its objects end to end and dates its columns;
// the next lines share the spans between dated columns.
TEST_F(TimeSettingTest, SmoothTime) {
  Nature_of_time = 0;
  Objects({a, b, c, SIMPLENOTE + 60});
  Line(0, {1, 2, 3, 4, -1});
  Line(1, {1, 5, 0, 0, -1});
  (*p_Dur)[b] = 2000;   // twice as long at the same reference tempo
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1000));
  EXPECT_EQ(Dates(3), Span(1000, 3000));
  EXPECT_EQ(Dates(4), Span(3000, 4000));
  EXPECT_EQ(ColumnDates(1, 4), (std::vector<int32_t>{0, 1000, 3000, 4000}));
  EXPECT_EQ(Dates(5), Span(0, 4000));
  EXPECT_EQ(tmax, 4000);
  // A column where the only line has no object starting (a continuation) is not dated
  // by it; the line's objects and its end are.
  Make(12);
  MyDisposeHandle(&p_T);
  Objects({a, b, c});
  Line(0, {1, 2, 3, 0, 4, -1});
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(ColumnDates(1, 5), (std::vector<int32_t>{0, 1000, 0, 5000, 6000}));
  EXPECT_EQ(Dates(3), Span(1000, 5000));   // two columns of b, twice as long
}

// Smooth time, first line: an object that starts after the line is free and can't
// move, after one that can't move either, has no solution whatever is released.
TEST_F(TimeSettingTest, NoSolutionEvenWithEveryConstraintReleased) {
  Nature_of_time = 0;
  (*p_PivMode)[a] = kModeMs;
  (*p_PivPos)[a] = 1500.f;   // a ends 500 ms before the start
  (*p_OkRelocate)[a] = (*p_OkRelocate)[b] = 0;
  Objects({a, b});
  Line(0, {1, 2, 3, -1});
  TraceTimeSet = 1;
  EXPECT_EQ(Set(), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Releasing overlapping", "Releasing continuity",
                                                  "Releasing continuity and overlapping"}));
  const std::string once =
      "\rCol#2 side 1 Ts=-500  t1 =0  t2=1000  “b” should save 500 milliseconds, but no solution.\r"
      "\rCol#1 side 2 Ts=-2147483648  t1 =-1500  t2=-500  “a” must spend 500 milliseconds\r"
      "No use to backtrack on “a” col#1 ibreak=2 shift2=0\r";
  EXPECT_EQ(NewTrace(), once + once + once + once);
}

// Step by step, a line without a solution asks which constraint to release, and
// offers only those still in force; a key it doesn't take asks again.
TEST_F(TimeSettingTest, StepModeAsksWhichConstraintToRelease) {
  // b ends 100 ms early; c must follow it without a gap; none of them may move.
  (*p_FixScale)[b] = 1;
  (*p_Dur)[b] = 900;
  (*p_ContBeg)[c] = 1;
  (*p_MaxBegGap)[c] = 0;
  (*p_OkRelocate)[a] = (*p_OkRelocate)[b] = (*p_OkRelocate)[c] = 0;
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  StepTimeSet = 1;
  // Each time the line has no solution: revise b, which can't move, then the question.
  const auto noSolution = [&](const char* key) {
    ExpectKey("r");
    responder.Expect(plat::PromptKind::Alert, "Time-setting paused.", Button(1));
    ExpectKey(key);
  };
  const std::string revise = "R)evise previous sound-object(s)\rQ)uit\rRevising previous object(s)...\r";
  const std::string release = revise + "\rRelease:\r\r";
  const std::string all = release + "C)ontinuity\rO)verlapping\rB)oth continuity and overlapping\rQ)uit\r";
  const struct {
    std::vector<const char*> keys;
    int result;
    std::string trace;
  } kCases[] = {
      // A key it doesn't take asks again; overlapping released, continuity is still asked for.
      {{"x", "o", "s", "c"},
       OK,
       all + all + release + "C)ontinuity\rB)oth continuity and overlapping\rQ)uit\r" + all},
      {{"b"}, OK, all},
      {{"q"}, ABORT, all},
  };
  // The question answered again and again with no key it takes ends as a quit.
  std::vector<const char*> refused(kMaxRefusedKeys, " ");
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.keys.front());
    trace_ = WindowText(wTrace).size();
    for (const char* key : k.keys) noSolution(key);
    const int beeps = plat::BeepCount();
    EXPECT_EQ(Set(), k.result);
    EXPECT_EQ(NewTrace(), k.trace);
    EXPECT_EQ(plat::BeepCount(), beeps + (k.keys.size() > 1 ? 1 : 0));
    if (k.result == OK) {
      EXPECT_EQ(Dates(4), Span(2000, 3000));   // after the gap
    }
  }
  for (const char* key : refused) noSolution(key);
  const int beeps = plat::BeepCount();
  EXPECT_EQ(Set(), ABORT);
  EXPECT_EQ(plat::BeepCount(), beeps + kMaxRefusedKeys);
  // A key it takes starts the count again.
  std::vector<const char*> keys(kMaxRefusedKeys - 1, " ");
  keys.push_back("o");
  keys.insert(keys.end(), kMaxRefusedKeys - 1, " ");
  keys.push_back("b");
  for (const char* key : keys) noSolution(key);
  EXPECT_EQ(Set(), OK);
  EXPECT_EQ(Dates(4), Span(2000, 3000));
  // b covers c by 30 ms, which nothing may remedy: releasing continuity keeps the
  // overlapping constraint, and the question comes again without continuity.
  Make(12);
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  (*p_ContBeg)[c] = 0;
  (*p_Dur)[b] = 1030;
  (*p_CoverBeg)[c] = 0;
  (*p_CoverBegMode)[c] = kModeMs;
  (*p_MaxCoverBeg)[c] = 0;
  (*p_MaxDelay)[c] = 0;
  for (int32_t j : {a, b}) (*p_BreakTempo)[j] = 0;
  trace_ = WindowText(wTrace).size();
  noSolution("c");
  noSolution("o");
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(NewTrace(), all + release + "O)verlapping\rB)oth continuity and overlapping\rQ)uit\r");
  EXPECT_EQ(Dates(4), Span(2000, 3000));   // covered
}

// Legato lengthens an object, staccato shortens it (at most by 99 %), beta follows
// alpha; the last object of a line keeps no legato, nor does an object cut at its end.
TEST_F(TimeSettingTest, LegatoAndStaccato) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  (*legato)[2] = 20;
  (*legato)[3] = 256 - 50;
  (*legato)[4] = 30;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1200));
  EXPECT_DOUBLE_EQ((*p_Instance)[2].alpha, 1.2);
  EXPECT_EQ(Dates(3), Span(1000, 1500));
  EXPECT_DOUBLE_EQ((*p_Instance)[3].alpha, 0.5);
  EXPECT_DOUBLE_EQ((*p_Instance)[3].beta, 0.5);
  EXPECT_EQ(Dates(4), Span(2000, 3000));
  EXPECT_EQ((*legato)[4], 0);
  // The last object loses the greatest legato too (127 %), and keeps its staccato.
  for (const auto& [value, end] : {std::pair<int16_t, int32_t>{127, 3000}, {256 - 50, 2500}}) {
    (*legato)[2] = (*legato)[3] = 0;
    (*legato)[4] = value;
    ASSERT_EQ(Set(), OK);
    EXPECT_EQ(Dates(4), Span(2000, end)) << value;
  }

  // The last object of a line is the last one that sounds: a silence after it does not
  // count; one object alone is the last.
  Objects({a, 1, b});
  (*legato)[2] = 20;
  (*legato)[3] = 0;
  (*legato)[4] = 0;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1200));
  EXPECT_EQ(Dates(4), Span(2000, 3000));
  Make(12);
  Objects({a, 1});
  Line(0, {1, 2, 3, -1});
  (*legato)[2] = 20;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1000));
  EXPECT_EQ((*legato)[2], 0);
  Make(12);
  Objects({a});
  Line(0, {1, 2, -1});
  (*legato)[2] = 20;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1000));
  // Without a legato table nothing is articulated.
  MyDisposeHandle(&legato);
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1000));
  Make(12);
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  (*legato)[3] = 256 - 50;

  // The least legato there is, 1 %.
  (*legato)[2] = 1;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1010));
  (*legato)[2] = 0;

  // A staccato of 120 % is taken as 99 %.
  (*legato)[3] = 256 - 120;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(3), Span(1000, 1010));

  // a truncated at its end by 30 ms keeps its end.
  Overlap(30, 0);
  (*p_BreakTempo)[a] = 0;
  (*p_TruncEnd)[a] = 1;
  (*p_OkRelocate)[a] = 0;
  (*legato)[2] = 20;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ((*p_Instance)[2].TrEnd, 30);
  EXPECT_EQ(Dates(2), Span(0, 1000));
}

// What the time-setting tells: its first steps with the messages on or for a big
// item, every step and the progress only for a big item with the messages on.
TEST_F(TimeSettingTest, WhatItTells) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  const struct {
    int messages, big;
    double kpress;   // with as many positions a beat: a column is a beat
    std::vector<std::string> kept;
    std::string last, info;
  } kCases[] = {
      {0, 0, 1., {}, "", ""},
      {1, 0, 1., {"Setting time streaks…"}, "Positioning 4 sound-objects…", ""},
      {0, 1, 1., {"Setting time streaks…"}, "Positioning 4 sound-objects…", ""},
      {1, 1, 1., {"Setting time streaks…"}, "Calculating legato/staccato", "4 objects. No compression.  Sequence 1/1"},
      {1, 1, 3., {"Setting time streaks…"}, "Calculating legato/staccato", "4 objects. Compression rate = 3  Sequence 1/1"},
      {1, 1, 5.e9, {"Setting time streaks…"}, "Calculating legato/staccato",
       "4 objects. Compression rate = 5000000000  Sequence 1/1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.info);
    Kpress = Ratio = c.kpress;
    ShowMessages = c.messages;
    ShowMessage(0, wMessage, "");
    FlashInfo("");
    Messages();
    ASSERT_EQ(Set(c.big), OK);
    EXPECT_EQ(Messages(), c.kept);
    EXPECT_EQ(U8(WindowText(wMessage)), c.last);
    EXPECT_EQ(U8(WindowText(wInfo)), c.info);
    EXPECT_EQ(ColumnDates(1, 5), (std::vector<int32_t>{0, 1000, 2000, 3000, 4000}));
  }
}

TEST_F(TimeSettingTest, LocalPeriod) {
  // i moves down to a dated column (not below column 1), j up to one (not past maxseq
  // 6), and the period is their dates' difference over the columns between.
  const struct {
    std::vector<int32_t> dates;   // columns 0 to 7
    int32_t i, j;
    int32_t period, i2, j2;
  } kCases[] = {
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 3, 3, 400, 2, 5},   // (1800 - 600) / 3
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 2, 4, 400, 2, 5},
      {{0, 300, 0, 0, 1200, 0, 0, 0}, 2, 3, 300, 1, 4},   // i down to column 1
      {{0, 0, 1, 0, 0, 1201, 0, 0}, 2, 3, 400, 2, 5},     // a date of 1 ms is a date
      {{0, 0, 600, 1000, 0, 0, 0, 0}, 2, 3, 400, 2, 3},   // two dated columns side by side
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 0, 2, 300, 0, 2},   // column 0 is taken as it is
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 0, 0, 300, 0, 2},
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 5, 6, -1, 5, 6},    // no dated column after j before the end
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 2, 2, -1, 2, 2},    // j finds no later date: nothing between
      {{0, 0, 600, 0, 0, 1800, 0, 0}, -1, 3, -1, -1, 3},  // columns outside the dates
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 3, 8, -1, 3, 8},
      {{0, 0, 600, 0, 0, 1800, 0, 0}, 8, 3, -1, 8, 3},
  };
  int32_t i = 3, j = 3;
  EXPECT_EQ(LocalPeriod(&i, &j, 6), -1);   // no dates at all
  for (const auto& c : kCases) {
    MyDisposeHandle(&p_T);
    p_T = GiveSpaceFor<int32_t>(8);
    for (int32_t col = 0; col < 8; ++col) (*p_T)[col] = c.dates[static_cast<std::size_t>(col)];
    int32_t i = c.i, j = c.j;
    EXPECT_EQ(LocalPeriod(&i, &j, 6), c.period) << c.i << " " << c.j;
    EXPECT_EQ(i, c.i2) << c.i << " " << c.j;
    EXPECT_EQ(j, c.j2) << c.i << " " << c.j;
  }
}

// Step by step, the solver asks which remedy to apply: the keys come from the
// responder; a key of no open remedy beeps.
TEST_F(TimeSettingTest, StepModeAsksTheUser) {
  Overlap(30, 50);
  StepTimeSet = 1;
  TraceTimeSet = 1;
  ExpectKey("x");
  ExpectKey("s");
  const int beeps = plat::BeepCount();
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
  EXPECT_EQ(Dates(3), Span(1030, 2030));
  EXPECT_EQ(NewTrace(),
            "\rCol#2 side 1 Ts=1030  t1 =1000  t2=2000  “b” must spend 30 milliseconds\r"
            "S)hift sound-object\r"
            "B)reak tempo\r"
            "R)evise previous sound-object(s)\r"
            "Q)uit\r"
            "Shifting sound-object...\r");
}

// A step-by-step question answered again and again with no key it takes ends as a
// quit, instead of asking for ever.
TEST_F(TimeSettingTest, StepModeGivesUpAfterRefusedKeys) {
  Overlap(30, 50);
  StepTimeSet = 1;
  for (int n = 0; n < kMaxRefusedKeys; ++n) ExpectKey(" ");
  EXPECT_EQ(Set(), ABORT);
  const std::string trace = NewTrace();
  EXPECT_TRUE(trace.ends_with("Q)uit\r\rAborted...\r")) << trace;
}

// Every canonic solution is shown in turn; after the last one the user accepts it.
TEST_F(TimeSettingTest, EveryCanonicSolution) {
  Overlap(30, 50);
  AllSolTimeSet = StackFlag = DisplayTimeSet = 1;
  for (int n = 0; n < 3; ++n) responder.Expect(plat::PromptKind::Alert, "Time-setting paused.", Button(3));
  ExpectKey("a");
  ASSERT_EQ(Set(), OK);
  // The last solution: a moved 30 ms earlier.
  EXPECT_EQ(Dates(2), Span(-30, 1000));
  EXPECT_EQ(Dates(3), Span(1000, 2000));
  EXPECT_EQ(Dates(4), Span(2000, 3000));
  const std::string end = "---------- (time resolution = 10 ms) ------------";
  EXPECT_EQ(NewTrace(),
            "\rSequence #1\r>>>"
            "\rsol#1 ---------- SEQUENCE 1 ---------------------\r"
            "#1 “a” [0,1030] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=0\r"
            "#2 “b” [1030,2030] TrBeg=0 TrEnd=0 alpha=1.000000 delta=30 DELTA=0\r"
            "#3 “c” [2000,3000] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=0\r" + end +
            ">>>"
            "\rsol#2 ---------- SEQUENCE 1 ---------------------\r"
            "#1 “a” [0,1030] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=0\r"
            "#2 “b” [1030,2030] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=30\r"
            "#3 “c” [2030,3030] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=30\r" + end +
            ">>>>"
            "\rsol#3 ---------- SEQUENCE 1 ---------------------\r"
            "#1 “a” [-30,1000] TrBeg=0 TrEnd=0 alpha=1.000000 delta=-30 DELTA=0\r"
            "#2 “b” [1000,2000] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=0\r"
            "#3 “c” [2000,3000] TrBeg=0 TrEnd=0 alpha=1.000000 delta=0 DELTA=0\r" + end +
            ">>>\rS)how again solution\rA)ccept solution\rQ)uit\r\r");
}

// Dates are computed in 64 bits: one beyond the 24 days an int32 holds ends the
// time-setting with a message instead of wrapping.
TEST_F(TimeSettingTest, DatesBeyond32Bits) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  Pclock = 3.e6;   // a beat of 3,000,000 s
  responder.ExpectAlert("Can't set this item in time: a date of 3000000000 ms lies beyond the 24 days that dates "
                        "can hold");
  EXPECT_EQ(Set(), ABORT);
  // The legato of an object of 1,400,000 s.
  Make(12);
  Objects({a, b});
  Line(0, {1, 2, 0, 0, 0, 3, -1});
  Pclock = 3.5e5;
  (*legato)[2] = 100;
  responder.ExpectAlert("Can't set this item in time: a date of 2800000000 ms lies beyond the 24 days that dates "
                        "can hold");
  EXPECT_EQ(Set(), ABORT);
  // A date beyond what 64 bits hold is told as the first date out of range.
  Make(12);
  Objects({a, b});
  Line(0, {1, 2, 3, -1});
  Pclock = 1.e17;
  responder.ExpectAlert("Can't set this item in time: a date of 2147483648 ms lies beyond the 24 days that dates "
                        "can hold");
  EXPECT_EQ(Set(), ABORT);
}

// A diagram that the filling would not make is refused before anything is dated.
TEST_F(TimeSettingTest, ADiagramThatIsNotFilledIsRefused) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  ASSERT_EQ(Set(), OK);
  Hdl<int16_t> shortLegato = GiveSpaceFor<int16_t>(kmax);
  ASSERT_NE(shortLegato, nullptr);
  const struct {
    const char* what;
    int32_t maxseq, nmax, kmax;
    Hdl<int16_t> legato;
  } kCases[] = {
      {"no column", 0, nmax, kmax, legato},
      {"columns beyond the dates", Infpos - 7, nmax, kmax, legato},
      {"no line", maxseq, -1, kmax, legato},
      {"a line beyond the table", maxseq, Maxconc, kmax, legato},
      {"an instance beyond the table", maxseq, nmax, HandleCount(p_Instance), nullptr},
      {"a legato table too short", maxseq, nmax, kmax, shortLegato},
  };
  for (const auto& c : kCases) {
    int32_t n = c.nmax, k = c.kmax;
    EXPECT_EQ(SetTimeObjects(0, lastcolumn, c.maxseq, &n, &k, &tmin, &tmax, c.legato), ABORT) << c.what;
  }
  // Nor without its column dates or its instances.
  MyDisposeHandle(&p_T);
  EXPECT_EQ(SetTimeObjects(0, lastcolumn, maxseq, &nmax, &kmax, &tmin, &tmax, legato), ABORT);
  EXPECT_EQ(SetTimeObjects(0, nullptr, maxseq, &nmax, &kmax, &tmin, &tmax, legato), ABORT);
  MyDisposeHandle(&shortLegato);
  // Column dates too few for the columns are made up to the end column and the one after it.
  for (const int32_t dates : {2, maxseq + 1}) {
    MyDisposeHandle(&p_T);
    p_T = GiveSpaceFor<int32_t>(dates);
    ASSERT_EQ(SetTimeObjects(0, lastcolumn, maxseq, &nmax, &kmax, &tmin, &tmax, legato), OK);
    EXPECT_EQ(HandleCount(p_T), maxseq + 2) << dates;
    EXPECT_EQ(ColumnDates(1, 5), (std::vector<int32_t>{0, 1000, 2000, 3000, 4000})) << dates;
    EXPECT_EQ((*p_T)[maxseq + 1], 0) << dates;
  }
  // An item that can't be filled leaves the extent empty.
  int32_t first = 0, last = 0;
  EXPECT_EQ(TimeSet(nullptr, &kmax, &first, &last, &maxseq, &nmax, lastcolumn, 10.), ABORT);
  EXPECT_EQ(first, Infpos);
  EXPECT_EQ(last, Infneg);
}

// A click pauses the time-setting between two lines; what was changed meanwhile
// decides what follows.
TEST_F(TimeSettingTest, PausesBetweenLines) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  ClickInFrontWindow();
  Interrupted = 0;
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Interrupted, 1);
  EXPECT_EQ(Dates(4), Span(2000, 3000));
  // The time accuracy changed: the play road starts again.
  ClickInFrontWindow();
  Dirty[wTimeAccuracy] = 1;
  EXPECT_EQ(Set(), AGAIN);
  EXPECT_EQ(Dirty[wTimeAccuracy], 0);
  // The alphabet was edited: its terminals may not be those of the diagram.
  QMActivateWindow(-10, wAlphabet);
  ClickInFrontWindow();
  plat::Event key{};
  key.what = plat::keyDown;
  key.message = 'x';
  plat::PostEvent(key);
  responder.ExpectAlert("Alphabet changed. Must recompile…");
  EXPECT_EQ(Set(), ABORT);
  EXPECT_EQ(Dirty[wAlphabet], 1);
  // At the polling point of the filling and the solver, the same edit stops nothing
  // while the grammar is not compiled: the pause between lines tells it.
  Dirty[wAlphabet] = 0;
  CompiledGr = 0;
  plat::SetButtonDown(true);
  ClickInFrontWindow();
  plat::PostEvent(key);
  uint32_t t0 = 0;
  EXPECT_EQ(InterruptTimeSet(0, &t0), 1);
  EXPECT_EQ(Dirty[wAlphabet], 1);
  plat::SetButtonDown(false);
  // A pending remote request ends it with its code.
  EventState = QUIT;
  EXPECT_EQ(Set(), QUIT);
  EventState = NO;
}

// What the pause ends with, as a request from outside ends it; the alphabet's dirty
// flag of before the pause survives it.
TEST_F(TimeSettingTest, WhatEndsAPause) {
  Objects({a, b, c});
  Line(0, {1, 2, 3, 4, -1});
  const auto headless = Hooks.MainEvent;
  const struct {
    int request;      // what the pause's event loop returns, with EventState set to it
    int dirty;        // the alphabet was changed and not saved before the pause
    int compiled;     // the grammar was compiled
    int result;
  } kCases[] = {
      {RESUME, 0, 0, OK},
      {RESUME, 1, 0, OK},
      {RESUME, 0, 1, OK},
      {QUIT, 1, 0, QUIT},
      {STOP, 0, 0, ABORT},
  };
  static int request;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.request);
    request = c.request;
    Hooks.MainEvent = [] {
      EventState = request;
      return request;
    };
    Dirty[wAlphabet] = c.dirty;
    CompiledGr = CompiledAl = c.compiled;
    // The pause's own event loop takes no event here: the release of the last click goes.
    plat::FlushEvents(plat::everyEvent);
    ClickInFrontWindow();
    Interrupted = 0;
    EXPECT_EQ(Set(), c.result);
    EXPECT_EQ(Interrupted, 1);
    EXPECT_EQ(PauseOn, 0);
    EXPECT_EQ(Dirty[wAlphabet], c.dirty);
    if (c.result == OK) {
      EXPECT_EQ(EventState, NO);
      EXPECT_EQ(Dates(4), Span(2000, 3000));
    }
    EventState = NO;
  }
  // The polling point of the filling and of the solver pauses as the lines do, while
  // the button is held.
  plat::SetButtonDown(true);
  for (const auto& [ending, result] : {std::pair{STOP, ABORT}, {QUIT, QUIT}, {RESUME, 1}}) {
    request = ending;
    plat::FlushEvents(plat::everyEvent);
    ClickInFrontWindow();
    uint32_t t0 = 0;
    EXPECT_EQ(InterruptTimeSet(0, &t0), result) << ending;
    EventState = NO;
  }
  plat::SetButtonDown(false);
  Hooks.MainEvent = headless;
}

// The time limit of an improvisation, counted on the driver clock.
class TimeLimitTest : public TimeSettingTest {
 protected:
  void SetUp() override {
    TimeSettingTest::SetUp();
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    ASSERT_EQ(InitCoreMidiDriver(), 0);
    ASSERT_EQ(SetDriver(), 1);
    ASSERT_TRUE(IsMidiDriverOn());
    mark_ = Jmessage;
  }
  void TearDown() override {
    Hooks.DoSystem = saved_;
    if (CMClient != 0) plat::MIDIClientDispose(CMClient);
    CMClient = 0;
    plat::vmidi::Reset();
    TimeSettingTest::TearDown();
  }
  decltype(Hooks.DoSystem) saved_ = Hooks.DoSystem;
};

TEST_F(TimeLimitTest, TheLimitIsPassedAfterTimeMax) {
  LimTimeSet = 1;
  TimeMax = 944;
  Time_res = 10;
  uint32_t t0 = 1000;
  ASSERT_EQ(SetDriverTime(1094), 1);
  EXPECT_EQ(InterruptTimeSet(1, &t0), 1);
  EXPECT_EQ(InterruptTimeSet(0, &t0), 1);
  ASSERT_EQ(SetDriverTime(1095), 1);
  EXPECT_EQ(InterruptTimeSet(0, &t0), 1);   // not checked
  EXPECT_EQ(InterruptTimeSet(1, &t0), QUICK);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Max time elapsed!"});
  // Improvising, a skip asked for from the MIDI input abandons the item; not while a
  // file is written, when the input is not listened to.
  LimTimeSet = 0;
  Improvize = 1;
  SkipFlag = 1;
  EXPECT_EQ(InterruptTimeSet(1, &t0), ABORT);
  SkipFlag = 0;
  EXPECT_EQ(InterruptTimeSet(1, &t0), 1);   // nothing asked: the time-setting goes on
  SkipFlag = 1;
  WriteMIDIfile = 1;
  EXPECT_EQ(InterruptTimeSet(1, &t0), 1);
  WriteMIDIfile = 0;
  SkipFlag = 0;
  Improvize = 0;
}

// Past the time limit, a line releases every constraint and is laid at once; the
// limit, which stays passed, does not make it start again and again.
TEST_F(TimeLimitTest, QuickReleasesTheConstraintsOnce) {
  Make(130);
  const int32_t n = 120;
  PhaseLine line = GiveSpaceFor<PhaseCell>(n + 2);
  ASSERT_NE(line, nullptr);
  (*line)[0] = 1;
  for (int32_t k = 2; k < n + 2; ++k) {
    (*p_Instance)[k].object = static_cast<int16_t>(SIMPLENOTE + 60);
    (*line)[k - 1] = k;
  }
  (*line)[n + 1] = -1;
  (*p_Seq)[0] = line;
  (*lastcolumn)[0] = n + 1;
  nmax = 0;
  maxseq = n + 2;
  kmax = n + 1;
  LimTimeSet = 1;
  TimeMax = 100;
  ShowMessages = 1;
  // Every turn of the event loop takes a second.
  Hooks.DoSystem = [] {
    plat::AdvanceClock(1000000);
    return OK;
  };
  ASSERT_EQ(Set(), OK);
  EXPECT_EQ(Dates(2), Span(0, 1000));
  EXPECT_EQ(Dates(n + 1), Span((n - 1) * 1000, n * 1000));
  int quick = 0;
  for (const std::string& m : Messages()) quick += m == "Quick!";
  EXPECT_EQ(quick, 1);
}

}  // namespace
