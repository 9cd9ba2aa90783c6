// The metronome tick cycles played on their own: the common period, the dates of the
// ticks sent 500 ms ahead, a late call, the cells' own clicks, the refusals.

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/tick_tables.h"
#include "midi/tick_cycles.h"
#include "platform/clock.h"
#include "tests/midi/midi_fixture.h"

namespace {

class TickCycles : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    InitTickTables();
    InitTickGlobals();
    for (int i = 0; i < NTICKCYCLES; ++i) std::fill(std::begin(ThisTick[i]), std::end(ThisTick[i]), 0);
    TickThere = 1;
    Pclock = Qclock = 1.;
    OutMIDI = 1;
    PlayTicks = 1;
    InitOn = 0;
    plat::vmidi::ClearSent();
  }
  // The idle step every 10 ms of the virtual clock, for ms.
  static void Idle(int ms) {
    for (int t = 0; t < ms; t += 10) {
      ASSERT_EQ(PlayTick(0), OK);
      plat::WaitMicroseconds(10000);
    }
  }
  // The NoteOns sent, in the order of their dates.
  static std::vector<std::string> NoteOns() {
    std::vector<std::string> on;
    for (const std::string& line : SentLines())
      if (line.substr(line.size() - 3) != " 00") on.push_back(line);
    std::stable_sort(on.begin(), on.end(), [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); });
    return on;
  }
};

TEST_F(TickCycles, ThreeAgainstTwoShareACommonPeriodOfTwoBeats) {
  Ptick[0] = 3;
  Qtick[0] = 2;
  TickCycle[0] = 3;
  TickCycle[1] = 2;
  for (int j = 0; j < 3; ++j) ThisTick[0][j] = 1;
  ThisTick[1][0] = ThisTick[1][1] = 1;
  int culprit = -1;
  bool onQ = false;
  ASSERT_EQ(TickCommonPeriod(&culprit, &onQ), OK);
  EXPECT_EQ(BeatGrandCycle, 2);
  EXPECT_EQ(GrandPeriod, 2000);
  EXPECT_EQ(GrandCycle[0], 3);
  EXPECT_EQ(GrandCycle[1], 2);
  Idle(4100);
  // Two periods: the dates are taken from each period's start, never summed up.
  EXPECT_EQ(NoteOns(), (std::vector<std::string>{"500: 90 60 40", "500: 90 54 40", "1166: 90 60 40",
                                                 "1500: 90 54 40", "1833: 90 60 40", "2500: 90 60 40",
                                                 "2500: 90 54 40", "3166: 90 60 40", "3500: 90 54 40",
                                                 "3833: 90 60 40", "4500: 90 60 40", "4500: 90 54 40"}));
  // Each tick ends TickDuration later.
  const std::vector<std::string> sent = SentLines();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "1216: 90 60 00"), sent.end());
}

TEST_F(TickCycles, ALateCallPlaysTheCellDueNowOnTheGrid) {
  TickCycle[0] = 4;
  for (int j = 0; j < 4; ++j) ThisTick[0][j] = 1 + 2 * (64 + 16384 * (60 + j));   // keys 60..63, channel 1
  int culprit = -1;
  bool onQ = false;
  ASSERT_EQ(TickCommonPeriod(&culprit, &onQ), OK);
  ASSERT_EQ(PlayTick(0), OK);   // the restart at 0
  plat::WaitMicroseconds(2500000);
  ASSERT_EQ(PlayTick(0), OK);
  // Two ticks were skipped: cell 2 sounds at its own date, and the next is due at 3000.
  EXPECT_EQ(NoteOns(), (std::vector<std::string>{"2500: 90 3E 40"}));
  EXPECT_EQ(NextTickDate[0], 3000);
  EXPECT_EQ(TickPosition[0], 3);
}

TEST_F(TickCycles, ACellHoldsItsOwnClickBelowTwoToThe22) {
  int velocity = 1, channel = 1, key = 1;
  FindTickValues(1 + 2 * (100 + 128 * 1 + 16384 * 60), &velocity, &channel, &key);
  EXPECT_EQ(velocity, 100);
  EXPECT_EQ(channel, 2);
  EXPECT_EQ(key, 60);
  const int32_t largest = 1 + 2 * (127 + 128 * 15 + 16384 * 127);
  EXPECT_LT(largest, 1 << 22);
  FindTickValues(largest, &velocity, &channel, &key);
  EXPECT_EQ(velocity, 127);
  EXPECT_EQ(channel, 16);
  EXPECT_EQ(key, 127);
  // A cell of 0 or 1 leaves the cycle's click.
  FindTickValues(1, &velocity, &channel, &key);
  EXPECT_EQ(key, 127);
}

TEST_F(TickCycles, WithoutAClockTicksStopOnceAndStaySilent) {
  ThisTick[0][0] = 1;
  Pclock = 0.;
  responder.ExpectAlert("Can't play ticks because there is no clock");
  EXPECT_EQ(PlayTick(0), OK);
  EXPECT_EQ(PlayTicks, 0);
  EXPECT_EQ(ResetTickFlag, 1);
  Idle(1000);
  EXPECT_TRUE(SentLines().empty());
  // Cycles too complex to combine name the largest speed term to reduce.
  Ptick[0] = 2147483647;
  Ptick[1] = 2147483629;
  Ptick[2] = 2147483587;
  int culprit = -1;
  bool onQ = true;
  EXPECT_EQ(TickCommonPeriod(&culprit, &onQ), 0);
  EXPECT_EQ(culprit, 0);
  EXPECT_FALSE(onQ);
}

TEST_F(TickCycles, TickDatesGoBeyondThirtyTwoBits) {
  // A restart far along a long session: the dates keep their 64 bits.
  ThisTick[0][0] = 1;
  int culprit = -1;
  bool onQ = false;
  ASSERT_EQ(TickCommonPeriod(&culprit, &onQ), OK);
  ResetTicks(1, 0, int64_t{5000000000}, 0);
  EXPECT_EQ(NextTickDate[0], 5000000000);
  EXPECT_EQ(NextBeatDate, 5000000500);
}

}  // namespace
