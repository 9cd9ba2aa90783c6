#include <string>
#include <vector>

#include "core/channel_controls.h"
#include "core/constants.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_switches.h"
#include "grammar/k_parameters.h"
#include "tests/timing/streak_fixture.h"
#include "timing/parameter_streaks.h"

namespace {

using Streaks = StreakTest;

// Pitch bends are written in cents when the channel has a pitch-bend range, as raw
// values otherwise; a value the bender can't reach is refused with its alert.
TEST_F(Streaks, PitchBendValues) {
  struct Case {
    int range;
    int32_t value;
    double bend;         // Infpos: refused
    const char* alert;   // its text
  };
  const Case cases[] = {
      {200, 100, 12287.25, nullptr},
      {200, -200, 0., nullptr},
      {200, 200, 16383., nullptr},
      {200, 0, 8191.5, nullptr},
      {0, 16383, 16383., nullptr},
      {0, 0, 0., nullptr},
      {200, 300, Infpos, "Pitchbend value (300 cents) on channel 3 out of range (-200..200 cents)"},
      {200, -201, Infpos, "Pitchbend value (-201 cents) on channel 3 out of range (-200..200 cents)"},
      {0, 16384, Infpos, "Pitchbend value (16384) on channel 3 out of range (0..16383)"},
      {0, -1, Infpos, "Pitchbend value (-1) on channel 3 out of range (0..16383)"},
  };
  for (const Case& c : cases) {
    PitchbendRange[3] = c.range;
    if (c.alert != nullptr) responder.ExpectAlert(c.alert);
    EXPECT_EQ(FindValue(T15, c.value, 3), c.bend) << c.range << " " << c.value;
  }
  // Only the channel's own range counts.
  PitchbendRange[3] = 200;
  PitchbendRange[4] = 0;
  EXPECT_EQ(FindValue(T15, 100, 4), 100.);
  // A _value of the pitch bend is its number constant, converted the same way.
  char name[] = "pitchbend", number[] = "-100";
  ASSERT_EQ(FixStringConstant(name), 0);
  const int index = FixNumberConstant(number);
  ASSERT_GT(index, 0);
  EXPECT_EQ(FindValue(T35, index * 256 + 0, 3), 4095.75);
  char other[] = "cutoff";
  const int cutoff = FixStringConstant(other);
  EXPECT_EQ(FindValue(T35, index * 256 + cutoff, 3), -100.);
}

TEST_F(Streaks, ValuesOfKParameters) {
  ParamValue[5] = 77;
  EXPECT_EQ(FindValue(T11, 128 + 5, 1), 77.);
  EXPECT_EQ(FindValue(T11, 100, 1), 100.);
  // _staccato(K5) is its K form negated; _volumecontrol and _pancontrol take K forms too.
  EXPECT_EQ(FindValue(T20, -(128 + 5), 1), -77.);
  EXPECT_EQ(FindValue(T20, -30, 1), -30.);
  EXPECT_EQ(FindValue(T28, 128 + 5, 1), 77.);
  EXPECT_EQ(FindValue(T31, 128 + 5, 1), 77.);
  // A transposition is never a K form; a K parameter without a value reads 127.
  EXPECT_EQ(FindValue(T26, 300, 1), 300.);
  EXPECT_EQ(FindValue(T19, 128 + 9, 1), 127.);
  EXPECT_EQ(FindValue(T37, 5000, 1), 0.);
}

TEST_F(Streaks, SlotsOfALevel) {
  Maxlevel = 3;
  Hdl<ContParameters> table = GiveSpaceFor<ContParameters>(3);
  ASSERT_NE(table, nullptr);
  for (int l = 0; l < 3; ++l) (*table)[l] = ContParameters{0, nullptr};
  // The five standard slots come first, with their defaults.
  EXPECT_EQ(FindParameterIndex(table, 1, -1), -1);
  ASSERT_EQ((*table)[1].number, 5);
  EXPECT_EQ((*(*table)[1].values)[0].start, 8191.5);
  EXPECT_EQ((*(*table)[1].values)[1].start, 90.);
  EXPECT_EQ((*(*table)[1].values)[4].start, 64.);
  EXPECT_EQ((*(*table)[1].values)[3].parameter, 3);
  EXPECT_EQ(FindParameterIndex(table, 1, 2), 2);
  // A new parameter takes one of two new slots, the next one the free one.
  EXPECT_EQ(FindParameterIndex(table, 1, 9), 5);
  EXPECT_EQ(HandleCount((*table)[1].values), 7);
  EXPECT_EQ((*table)[1].number, 6);
  EXPECT_EQ(FindParameterIndex(table, 1, 12), 6);
  EXPECT_EQ((*table)[1].number, 7);
  EXPECT_EQ(FindParameterIndex(table, 1, 9), 5);
  EXPECT_EQ(FindParameterIndex(table, 3, 1), ABORT);

  // A streak of 10 positions from 20 to 120.
  ContParameterStreak& s = (*(*table)[1].values)[1];
  s.start = 20.;
  s.delta = 100.f;
  s.maxbeats = 10.f;
  s.active = 1;
  EXPECT_EQ(UpdateParameter(1, table, 1, 4.), 1);
  EXPECT_EQ(s.current, 20.);
  EXPECT_EQ(s.end, 60.);
  EXPECT_EQ(IncrementParameter(1, table, 1, 4.), 1);
  UpdateParameter(1, table, 1, 3.);
  EXPECT_EQ(s.current, 60.);
  EXPECT_EQ(s.end, 90.);
  // Level 2 copies level 1 whole; a level without slots can't be copied.
  EXPECT_EQ(CopyContinuousParameters(table, 1, table, 2), 1);
  EXPECT_EQ((*table)[2].number, 7);
  EXPECT_EQ((*(*table)[2].values)[1].ibeats, 4.f);
  EXPECT_EQ((*(*table)[2].values)[6].parameter, 12);
  EXPECT_EQ(CopyContinuousParameters(table, 0, table, 2), ABORT);
  // The streak ends once its length is reached, at the value it had.
  EXPECT_EQ(IncrementParameter(1, table, 1, 6.), 1);
  EXPECT_EQ(s.active, 0);
  EXPECT_EQ(s.end, 60.);
  UpdateParameter(1, table, 1, 1.);
  EXPECT_EQ(s.current, 20.);
  ReleaseStreakTable(&table);
  EXPECT_EQ(table, nullptr);
}

// With the volume set to change, the objects between two values of the field take
// values on the straight line between them, each symbol one position.
TEST_F(Streaks, VolumeStreak) {
  TokenArray item = Expanded("_volcont _volume(20) a b c _volume(110) d");
  const std::vector<Object> objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0].start, 20.);
  EXPECT_EQ(objects[0].end, 50.);
  EXPECT_EQ(objects[1].start, 50.);
  EXPECT_EQ(objects[1].end, 80.);
  EXPECT_EQ(objects[2].start, 80.);
  EXPECT_EQ(objects[2].end, 110.);
  EXPECT_EQ(objects[3].start, 110.);
  EXPECT_EQ(objects[3].end, 110.);
  // Without the change control the value is fixed.
  item = Expanded("_volume(20) a b c _volume(110) d");
  const std::vector<Object> fixed = Walk(item, IVOLUME);
  EXPECT_EQ(fixed[1].start, 20.);
  EXPECT_EQ(fixed[1].end, 20.);
  EXPECT_EQ(fixed[3].start, 110.);
}

TEST_F(Streaks, WhereTheEndValueIsLookedFor) {
  // A value inside braces is not the field's: the streak is looked ahead again at the
  // open brace, in the first field only. In another field it is not found.
  TokenArray item = Expanded("_volcont _volume(20) {b, c _volume(110)} d");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  EXPECT_EQ(Streak(IVOLUME).start, 20.);
  EXPECT_EQ(Streak(IVOLUME).delta, 0.f);
  ASSERT_EQ(OpenLevelControls(&fc, item, FindSign(item, kSignOpenBrace)), 1);
  EXPECT_EQ(Streak(IVOLUME).delta, 0.f);
  EXPECT_EQ(Streak(IVOLUME).start, 20.);
  // In the first field it is found, measured from the brace.
  item = Expanded("_volcont _volume(20) {b c _volume(110), d} e");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  EXPECT_EQ(Streak(IVOLUME).delta, 0.f);
  ASSERT_EQ(OpenLevelControls(&fc, item, FindSign(item, kSignOpenBrace)), 1);
  EXPECT_EQ(fc.level, 1);
  EXPECT_EQ(Streak(IVOLUME).maxbeats, 2.f);
  EXPECT_EQ(Streak(IVOLUME).delta, 90.f);
  // The enclosing level keeps its own streak.
  EXPECT_EQ((*(*fc.contparameters)[0].values)[IVOLUME].delta, 0.f);

  // A value right after the first replaces it; a _chan before any symbol moves the
  // streak to that channel, where the later value is looked for.
  item = Expanded("_volcont _volume(20) _volume(30) _chan(2) a b _volume(90) c");
  std::vector<Object> objects = Walk(item, IVOLUME);
  EXPECT_EQ(objects[0].start, 30.);
  EXPECT_EQ(objects[0].end, 60.);
  EXPECT_EQ(Streak(IVOLUME).channel, 2);
  // A value on another channel is not the end.
  item = Expanded("_volcont _volume(20) a _chan(2) b _volume(90) c");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  EXPECT_EQ(Streak(IVOLUME).delta, 0.f);
  EXPECT_EQ(Streak(IVOLUME).channel, 1);
}

TEST_F(Streaks, PitchBendStreaks) {
  TokenArray item = Expanded("_pitchrange(200) _pitchcont _pitchbend(100) a b _pitchbend(-100) c");
  std::vector<Object> objects = Walk(item, IPITCHBEND);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].start, 12287.25);
  EXPECT_EQ(objects[1].start, 8191.5);
  EXPECT_EQ(objects[2].start, 4095.75);
  // A bend out of range ahead stops the look-ahead, and the filling with it.
  item = Expanded("_pitchrange(200) _pitchcont _pitchbend(100) a b _pitchbend(300) c");
  responder.ExpectAlert("Pitchbend value (300 cents) on channel 1 out of range (-200..200 cents)");
  int result = 0;
  Walk(item, IPITCHBEND, &result);
  EXPECT_EQ(result, ABORT);
  // A _pitchrange read ahead serves only the values read ahead.
  item = Expanded("_pitchcont _pitchbend(8000) a _pitchrange(200) b _pitchbend(100) c");
  objects = Walk(item, IPITCHBEND);
  EXPECT_EQ(objects[0].start, 8000.);
  EXPECT_EQ(objects[0].end, 8000. + (12287.25 - 8000.) / 2.);
}

// Values written between the prolongations of one object make its breakpoint table,
// dated in ms from its start: the first point at 0, the last at its end.
TEST_F(Streaks, BreakpointTables) {
  TokenArray item = Expanded("_volcont _volume(20) a _ _volume(60) _ _volume(100) b _volume(40) c");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  const PendingTable& t = (*fc.paramvalues)[IVOLUME];
  ASSERT_EQ(t.imax, 3);
  EXPECT_EQ(t.pass, 0);
  const double ms = 1000. * Pclock / Qclock / Ratio;
  std::vector<std::pair<int32_t, double>> points;
  for (int i = 0; i < t.imax; ++i) points.push_back({(*t.coords)[i].x, (*t.coords)[i].y});
  EXPECT_EQ(points, (std::vector<std::pair<int32_t, double>>{
                        {0, 20.}, {static_cast<int32_t>(2 * ms), 60.}, {static_cast<int32_t>(3 * ms), 100.}}));
  // The streak itself ends at the first value.
  EXPECT_EQ(Streak(IVOLUME).maxbeats, 2.f);
  EXPECT_EQ(Streak(IVOLUME).delta, 40.f);

  // A table for the second object counts one object to pass; its last point takes the
  // value on the way to the next value met.
  item = Expanded("_volcont _volume(20) a b _ _volume(60) _ c _ _volume(90) d");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  const PendingTable& u = (*fc.paramvalues)[IVOLUME];
  ASSERT_EQ(u.imax, 3);
  EXPECT_EQ(u.pass, 1);
  EXPECT_EQ((*u.coords)[0].y, 20. + 40. / 3.);
  EXPECT_EQ((*u.coords)[1].y, 60.);
  EXPECT_EQ((*u.coords)[2].y, 70.);

  // The last object of the field keeps its table too.
  item = Expanded("_volcont _volume(20) a _ _volume(60) _");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  const PendingTable& v = (*fc.paramvalues)[IVOLUME];
  ASSERT_EQ(v.imax, 3);
  EXPECT_EQ((*v.coords)[2].x, static_cast<int32_t>(3 * ms));
  EXPECT_EQ((*v.coords)[2].y, 60.);

  // The continuation of a tie is the same object.
  item = Expanded("_volcont _volume(20) a& &a _ _volume(60) _ b");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  const PendingTable& w = (*fc.paramvalues)[IVOLUME];
  ASSERT_EQ(w.imax, 3);
  EXPECT_EQ(w.pass, 0);
  EXPECT_EQ((*w.coords)[1].x, static_cast<int32_t>(3 * ms));

  // A value that only leads to the next object is the streak's end, not a table.
  item = Expanded("_volcont _volume(20) a _volume(60) b");
  ASSERT_EQ(ReadTo(item, Find(item, T19)), 1);
  EXPECT_EQ((*fc.paramvalues)[IVOLUME].imax, 0);
  EXPECT_EQ((*fc.paramvalues)[IVOLUME].coords, nullptr);
}

}  // namespace

namespace {

using SymbolicDurations = StreakTest;

// The length of an object with its prolongations and what "&" ties it to.
TEST_F(SymbolicDurations, TiesAndProlongations) {
  const int32_t A = 2, B = 3;
  Maxlevel = 2;
  struct Case {
    std::vector<int32_t> pairs;
    int stopatsign;
    double length;
  };
  const std::vector<Case> cases = {
      {{T3, A, T3, 0, T3, 0, T3, B}, 0, 3.},
      {{T3, A, T0, kSignTie, T3, B, T0, kSignTieEnd, T3, A, T3, B}, 0, 3.},
      {{T3, A, T0, kSignTie, T3, B, T0, kSignTieEnd, T3, A, T3, 0}, 0, 4.},
      // With the sign the object stops at its tie.
      {{T3, A, T3, 0, T0, kSignTie, T3, B, T0, kSignTieEnd, T3, A}, 1, 2.},
      // A tie into the first field of a later expression: the other field is passed over.
      {{T3, A, T0, kSignTie, T0, kSignOpenBrace, T0, kSignTieEnd, T3, A, T3, 0, T0, kSignComma, T3, B,
        T0, kSignCloseBrace},
       0, 3.},
      {{T3, A, T3, B}, 0, 1.},
  };
  for (const Case& c : cases) {
    TokenArray item = Tokens(c.pairs);
    EXPECT_EQ(GetSymbolicDuration(c.stopatsign, 1, item, T3, A, 0, 1., 1.), c.length) << Text(item);
  }
  // The tempo in force, and changes of it after the object.
  TokenArray item = Tokens({T3, A, T3, 0, T0, kSignScale, T1, 0, T1, 3, T3, 0});
  EXPECT_EQ(GetSymbolicDuration(0, 1, item, T3, A, 0, 2., 1.), 0.5 + 0.5 + 1.5);
  EXPECT_EQ(GetSymbolicDuration(0, 1, item, T7, A, 0, 1., 1.), 0.);
  EXPECT_EQ(GetSymbolicDuration(0, 1, item, T3, A, 0, 0., 1.), 0.);
  // A tie that nothing closes gives 0, told with the messages on.
  ShowMessages = 1;
  item = Tokens({T3, A, T0, kSignTie, T3, B});
  EXPECT_EQ(GetSymbolicDuration(0, 1, item, T3, A, 0, 1., 1.), 0.);
  EXPECT_EQ(Trace(), "An unbound concatenation ‘&’ was ignored\r");
  // On a line of its own.
  TEH[wTrace]->SetText("x");
  TEH[wTrace]->SetSelection(1, 1);
  EXPECT_EQ(GetSymbolicDuration(0, 1, item, T3, A, 0, 1., 1.), 0.);
  EXPECT_EQ(Trace(), "x\rAn unbound concatenation ‘&’ was ignored\r");
}

}  // namespace
