#include <string>
#include <vector>

#include "core/channel_controls.h"
#include "core/constants.h"
#include "core/default_performance_values.h"
#include "grammar/k_parameters.h"
#include "tests/timing/streak_fixture.h"
#include "timing/filling_controls.h"

namespace {

using Controls = StreakTest;

std::vector<int> Velocities(const std::vector<StreakTest::Object>& objects) {
  std::vector<int> v;
  for (const StreakTest::Object& o : objects) v.push_back(o.velocity);
  return v;
}

// What is set inside one field of a polymetric expression holds for that field only.
TEST_F(Controls, FieldsKeepTheirOwnParameters) {
  TokenArray item = Expanded("{_vel(100) _chan(2) a b, c d} e");
  std::vector<Object> objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(Velocities(objects), (std::vector<int>{100, 100, 64, 64, 64}));
  EXPECT_EQ(objects[1].params.channel, 2);
  EXPECT_EQ(objects[2].params.channel, 1);
  EXPECT_EQ(objects[4].params.channel, 1);
  // What was set before the braces holds in every field and after them.
  item = Expanded("_vel(80) {a _vel(30) b, c} d");
  objects = Walk(item, IVOLUME);
  EXPECT_EQ(Velocities(objects), (std::vector<int>{80, 30, 80, 80}));
  // A transposition inside braces adds to the one in force at its open brace.
  item = Expanded("_transpose(2) {_transpose(1) a, b} c _transpose(1) d");
  objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0].params.transposition, 300.f);
  EXPECT_EQ(objects[1].params.transposition, 200.f);
  EXPECT_EQ(objects[2].params.transposition, 200.f);
  EXPECT_EQ(objects[3].params.transposition, 100.f);
  EXPECT_EQ(objects[3].params.transposefirst, 1);
  // A streak changed in the first field ends with the braces.
  item = Expanded("_volume(20) {_volume(100) a, b} c");
  objects = Walk(item, IVOLUME);
  EXPECT_EQ(objects[0].start, 100.);
  EXPECT_EQ(objects[1].start, 20.);
  EXPECT_EQ(objects[2].start, 20.);
}

// With the velocity set to change, the objects between two values rise linearly.
TEST_F(Controls, ChangingVelocity) {
  TokenArray item = Expanded("_velcont _vel(60) a b c d _vel(100) e");
  EXPECT_EQ(Velocities(Walk(item, IVOLUME)), (std::vector<int>{60, 70, 80, 90, 100}));
  // Fixed again at the value reached.
  item = Expanded("_velcont _vel(60) a b _velfixed c d _vel(100) e");
  EXPECT_EQ(Velocities(Walk(item, IVOLUME)), (std::vector<int>{60, 70, 80, 80, 100}));
  // Without the change control each value holds until the next.
  item = Expanded("_vel(60) a b _vel(100) c");
  EXPECT_EQ(Velocities(Walk(item, IVOLUME)), (std::vector<int>{60, 60, 100}));
  // _vel(K5) takes the parameter's value and makes it the velocity's control.
  item = Expanded("_vel(K5=77) a");
  std::vector<Object> objects = Walk(item, IVOLUME);
  EXPECT_EQ(objects[0].velocity, 77);
  EXPECT_EQ(objects[0].params.velcontrol, 5);
  // A staccato written with a K parameter is that parameter's value.
  item = Expanded("_staccato(K6=40) a _legato(20) b");
  objects = Walk(item, IVOLUME);
  EXPECT_EQ(objects[0].params.articulation, -40);
  EXPECT_EQ(objects[1].params.articulation, 20);
}

// A slot fixed while it changes keeps the value it reached.
TEST_F(Controls, SlotFixedWhereItStands) {
  TokenArray item = Expanded("_volcont _volume(20) a b _volfixed c d _volume(110) e");
  const std::vector<Object> objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[1].start, 42.5);
  EXPECT_EQ(objects[1].end, 65.);
  EXPECT_EQ(objects[2].start, 65.);
  EXPECT_EQ(objects[3].end, 65.);
  EXPECT_EQ(objects[4].start, 110.);
}

TEST_F(Controls, ChannelSettings) {
  TokenArray item = Expanded("_pitchrange(50) _chan(3) _pitchrange(200) _pitchrate(20) _volumerate(30) "
                             "_volumecontrol(11) _pancontrol(K2=12) a");
  const std::vector<Object> objects = Walk(item, IVOLUME);
  EXPECT_EQ(PitchbendRange[1], 50);
  EXPECT_EQ(PitchbendRange[3], 200);
  EXPECT_EQ(PitchbendRange[4], 0);
  EXPECT_EQ(PitchbendRate[3], 20);
  EXPECT_EQ(PitchbendRate[1], SamplingRate);
  EXPECT_EQ(VolumeRate[3], 30);
  EXPECT_EQ(VolumeControl[3], 11);
  EXPECT_EQ(VolumeControl[1], 7);
  EXPECT_EQ(PanoramicControl[3], 12);
  EXPECT_EQ(objects[0].params.channel, 3);
  // The next filling starts from the defaults again.
  ReleaseFillControls(&fc);
  ASSERT_EQ(MakeFillControls(&fc), OK);
  EXPECT_EQ(PitchbendRange[3], DeftPitchbendRange);
  EXPECT_EQ(VolumeControl[3], VolumeController);
}

TEST_F(Controls, KeyMapsAndExpansion) {
  // The identity map maps nothing.
  TokenArray item = Pairs({T37, 0 * 128 + 0, T37, 127 * 128 + 127, T3, 2, T37, 62 * 128 + 60, T37, 74 * 128 + 72,
                            T3, 3});
  std::vector<Object> objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].params.mapmode, 0);
  EXPECT_EQ(objects[0].params.map0.p2, 127);
  EXPECT_EQ(objects[1].params.mapmode, 1);
  EXPECT_EQ(objects[1].params.map0.p1, 60);
  EXPECT_EQ(objects[1].params.map0.p2, 72);
  EXPECT_EQ(objects[1].params.map0.q1, 62);
  EXPECT_EQ(objects[1].params.map0.q2, 74);
  // A changing map, interpolated across each object.
  item = Pairs({T12, 26, T37, 60 * 128 + 60, T37, 72 * 128 + 72, T3, 2, T3, 3, T37, 64 * 128 + 60, T37,
                 76 * 128 + 72, T3, 4});
  objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].params.mapmode, 2);
  EXPECT_EQ(objects[0].params.map0.q1, 60);
  EXPECT_EQ(objects[0].params.map1.q1, 62);
  EXPECT_EQ(objects[1].params.map0.q1, 62);
  EXPECT_EQ(objects[1].params.map1.q2, 76);
  EXPECT_EQ(objects[2].params.map0.q1, 64);

  // _keyxpand with the centre of the enclosing level multiplies the factors.
  item = Expanded("_keyxpand(60,2) {_keyxpand(60,0.5) a, b} _keyxpand(62,0.5) c");
  objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].params.xpandkey, 60);
  EXPECT_EQ((*p_NumberConstant)[objects[0].params.xpandval], 1.);
  EXPECT_EQ((*p_NumberConstant)[objects[1].params.xpandval], 2.);
  EXPECT_EQ(objects[2].params.xpandkey, 62);
  EXPECT_EQ((*p_NumberConstant)[objects[2].params.xpandval], 0.5);
  EXPECT_EQ(objects[2].params.transposefirst, 0);
}

TEST_F(Controls, RandomAndSwitches) {
  TokenArray item = Pairs({T42, 7, T38, 20, T41, 30, T32, 4, T3, 2, T12, 23, T3, 3});
  std::vector<Object> objects = Walk(item, IVOLUME);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].params.seed, 7);
  EXPECT_EQ(objects[0].params.rndvel, 20);
  EXPECT_EQ(objects[0].params.rndtime, 30);
  EXPECT_EQ(objects[0].params.instrument, 4);
  EXPECT_EQ(objects[1].params.seed, -2);
  // Switches on and off by channel; out of range they stop the filling.
  item = Pairs({T17, 64 + 128 * 1, T17, 69 + 128 * 1, T17, 95 + 128 * 16, T18, 64 + 128 * 1});
  int result = 0;
  Walk(item, IVOLUME, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(fc.switches[0], 1 << 5);
  EXPECT_EQ(fc.switches[15], 1 << 31);
  EXPECT_EQ(fc.switchchanged, 1);
  for (int32_t bad : {63 + 128, 96 + 128, 64 + 128 * 17, 64}) {
    item = Pairs({T17, bad});
    Walk(item, IVOLUME, &result);
    EXPECT_EQ(result, ABORT) << bad;
  }
}

// Csound parameters are slots of their own, named by string constants.
TEST_F(Controls, NamedParameters) {
  TokenArray item = Expanded("_valuecont(cutoff) _value(cutoff,100) a b _value(cutoff,300) c");
  char name[] = "cutoff";
  const int cutoff = FixStringConstant(name);
  ASSERT_GE(cutoff, 5);
  const std::vector<Object> objects = Walk(item, 5);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(Streak(5).parameter, cutoff);
  EXPECT_EQ(objects[0].start, 100.);
  EXPECT_EQ(objects[0].end, 200.);
  EXPECT_EQ(objects[2].start, 300.);
}

}  // namespace
