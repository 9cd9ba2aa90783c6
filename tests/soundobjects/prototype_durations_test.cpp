#include <vector>

#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

using PrototypeDurations = PrototypeTest;

TEST_F(PrototypeDurations, PeriodsAtADilationRatio) {
  MakePrototypes();
  const struct {
    int32_t dur;
    int mode;
    float before;
    double alpha;
    int result;
    double period, beforeperiod;
  } cases[] = {
      {100, 0, 25.f, 2., 1, 150., 50.},               // percent of the dilated object
      {100, -1, 25.f, 2., 1, 175., 25.},              // milliseconds, not dilated
      {100, 0, 25.f, 0.02, 0, 0., 0.},                // 2 ms of object: none
      {100, -2, 25.f, 2., 0, 0., 0.},                 // no period
      {100, -1, 199.f, 2., 0, 0., 0.},                // 1 ms left
      {9000000, 0, 25.f, 2., 1, 13500000., 4500000.}  // a long object
  };
  for (const auto& k : cases) {
    (*p_Dur)[a] = k.dur;
    (*p_PeriodMode)[a] = static_cast<int8_t>(k.mode);
    (*p_BeforePeriod)[a] = k.before;
    double period = -1., before = -1.;
    EXPECT_EQ(GetPeriod(a, k.alpha, &period, &before), k.result) << k.dur << " " << k.mode << " " << k.alpha;
    EXPECT_EQ(period, k.period);
    EXPECT_EQ(before, k.beforeperiod);
  }
  double period = -1., before = -1.;
  for (int32_t j : {-1, Jvok, 1000}) {
    EXPECT_EQ(GetPeriod(j, 1., &period, &before), 0);
    EXPECT_EQ(period + before, 0.);
  }
}

TEST_F(PrototypeDurations, DurationFromTheMIDICodeWithRollsAgainstAScore) {
  MakePrototypes();
  // The last record is dated 1000 ms.
  GiveMIDI(a, Note(200, 800));
  (*p_PreRoll)[a] = 100;
  (*p_PostRoll)[a] = 50;
  int lengthening = -1;
  ASSERT_EQ(SetPrototypeDuration(a, &lengthening), OK);
  EXPECT_EQ((*p_Dur)[a], 950);
  EXPECT_EQ(lengthening, 0);

  // A score ending at 1200 ms lasts 1200 - 100 + 50 = 1150 ms: 200 more than the code.
  GiveScore(a, {{0, 600.}, {500, 700.}});
  ASSERT_EQ(SetPrototypeDuration(a, &lengthening), OK);
  EXPECT_EQ((*p_Dur)[a], 950);
  EXPECT_EQ(lengthening, 200);
  // Dates go back to delta form.
  EXPECT_EQ(Dates(a), (std::vector<int32_t>{200, 0, 0, 800, 0, 0}));
  EXPECT_EQ((*(*pp_CsoundTime)[a])[1], 500);
  EXPECT_EQ(PointMIDI + PointCsound, 0);

  // A shorter score is reported as a negative lengthening.
  GiveScore(b, {{0, 500.}});
  GiveMIDI(b, Note(0, 1000));
  ASSERT_EQ(SetPrototypeDuration(b, &lengthening), OK);
  EXPECT_EQ((*p_Dur)[b], 1000);
  EXPECT_EQ(lengthening, -500);

  // Without MIDI code the score gives the duration.
  GiveScore(c, {{0, 600.}, {500, 700.}});
  (*p_PreRoll)[c] = 100;
  (*p_PostRoll)[c] = 50;
  ASSERT_EQ(SetPrototypeDuration(c, &lengthening), OK);
  EXPECT_EQ((*p_Dur)[c], 1150);
  EXPECT_EQ(lengthening, 0);
}

TEST_F(PrototypeDurations, LongObjects) {
  MakePrototypes();
  GiveMIDI(a, Note(8388608, 1000000));
  (*p_PostRoll)[a] = 10;
  int lengthening = 0;
  ASSERT_EQ(SetPrototypeDuration(a, &lengthening), OK);
  EXPECT_EQ((*p_Dur)[a], 9388618);
  GiveScore(a, {{0, 10000000.}});
  ASSERT_EQ(SetPrototypeDuration(a, &lengthening), OK);
  EXPECT_EQ(lengthening, 10000010 - 9388618);
}

TEST_F(PrototypeDurations, AFailedChangeOfFormLeavesThePrototypeAsItWas) {
  MakePrototypes();
  GiveMIDI(a, Note(200, 800));
  GiveScore(a, {{0, 600.}, {500, 700.}});
  (*p_Dur)[a] = 777;
  // The score dates are taken for point form already: they can't be converted.
  PointCsound = 1;
  int lengthening = 0;
  EXPECT_EQ(SetPrototypeDuration(a, &lengthening), ABORT);
  EXPECT_EQ((*p_Dur)[a], 777);
  EXPECT_EQ(Dates(a), (std::vector<int32_t>{200, 0, 0, 800, 0, 0}));
  EXPECT_EQ(PointMIDI, 0);
  EXPECT_EQ(SetPrototypeDuration(Jvok + 3, &lengthening), ABORT);
}

TEST_F(PrototypeDurations, ChangesOfDateForm) {
  MakePrototypes();
  GiveMIDI(a, Note(200, 800));
  ASSERT_EQ(DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, a), 1);
  EXPECT_EQ(PointMIDI, 1);
  EXPECT_EQ(Dates(a), (std::vector<int32_t>{200, 200, 200, 1000, 1000, 1000}));
  // A second conversion of a non-empty code is refused; an empty one passes.
  EXPECT_EQ(DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, a), 0);
  EXPECT_EQ(DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, b), 1);
  ASSERT_EQ(PointToDuration(pp_MIDIcode, nullptr, p_MIDIsize, a), 1);
  EXPECT_EQ(PointMIDI, 0);
  EXPECT_EQ(Dates(a), (std::vector<int32_t>{200, 0, 0, 800, 0, 0}));
  EXPECT_EQ(PointToDuration(pp_MIDIcode, nullptr, p_MIDIsize, a), 0);
  EXPECT_EQ(PointToDuration(pp_MIDIcode, nullptr, p_MIDIsize, b), 1);

  // The score dates have a flag of their own.
  GiveScore(a, {{0, 1.}, {300, 1.}, {300, 1.}});
  PointMIDI = 1;
  ASSERT_EQ(DurationToPoint(nullptr, pp_CsoundTime, p_CsoundSize, a), 1);
  EXPECT_EQ((*(*pp_CsoundTime)[a])[2], 600);
  EXPECT_EQ(PointCsound, 1);
  ASSERT_EQ(PointToDuration(nullptr, pp_CsoundTime, p_CsoundSize, a), 1);
  EXPECT_EQ((*(*pp_CsoundTime)[a])[2], 300);
  PointMIDI = 0;

  // Dates that would not fit 32 bits are refused and left alone.
  GiveMIDI(b, {{2000000000, 0x90, 0}, {0, 60, 0}, {0, 64, 0}, {2000000000, 0x80, 0}, {0, 60, 0}, {0, 0, 0}});
  EXPECT_EQ(DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, b), 0);
  EXPECT_EQ(PointMIDI, 0);
  EXPECT_EQ(Dates(b)[3], 2000000000);
  // A count beyond the code's block reads only the block.
  (*p_MIDIsize)[a] = 600;
  ASSERT_EQ(DurationToPoint(pp_MIDIcode, nullptr, p_MIDIsize, a), 1);
  EXPECT_EQ((*(*pp_MIDIcode)[a])[5].time, 1000);
  ASSERT_EQ(PointToDuration(pp_MIDIcode, nullptr, p_MIDIsize, a), 1);
}

TEST_F(PrototypeDurations, DurationChecksAndRolls) {
  MakePrototypes();
  (*p_Dur)[a] = 3;
  (*p_PreRoll)[a] = 12;
  (*p_PostRoll)[a] = 34;
  (*p_Dur)[b] = 2;
  EXPECT_EQ(CheckDuration(a), 1);
  for (int32_t j : {b, 1, -3}) {
    responder.ExpectAlert("Invalid option because the duration of this object is null");
    EXPECT_EQ(CheckDuration(j), 0) << j;
  }
  EXPECT_EQ(CheckDuration(Jvok), 0);

  double pre = -1., post = -1.;
  EXPECT_EQ(GetPrePostRoll(a, &pre, &post), 1);
  EXPECT_EQ(pre, 12.);
  EXPECT_EQ(post, 34.);
  (*p_PreRoll)[b] = 5;
  EXPECT_EQ(GetPrePostRoll(b, &pre, &post), 0);
  EXPECT_EQ(pre + post, 0.);
  EXPECT_EQ(GetPrePostRoll(Jvok, &pre, &post), 0);
}

}  // namespace
