// The channel of an instance, which a K parameter may give, and the velocity of its
// notes.

#include <string>

#include "core/random.h"
#include "core/return_code.h"
#include "grammar/k_parameters.h"
#include "midi/interaction.h"
#include "tests/support/qm_test.h"
#include "timing/channel_velocity.h"

namespace {

class ChannelVelocity : public QmTest {
 protected:
  // The text of the last prompt, as UTF-8.
  std::string LastPrompt() const { return responder.Seen().empty() ? "" : U8(responder.Seen().back().text); }
};

TEST_F(ChannelVelocity, ChannelBytesAndKParameters) {
  for (int code : {0, 1, 16}) EXPECT_EQ(ChannelConvert(code), code);
  ParamValue[3] = 12;
  EXPECT_EQ(ChannelConvert(128 + 3), 12);
  EXPECT_EQ(ChannelConvert(128 + 3 - 256), 12);   // the byte read as signed
  ParamValue[127] = 16;
  EXPECT_EQ(ChannelConvert(255), 16);
}

TEST_F(ChannelVelocity, ChannelsOutOfRangeAreRefused) {
  ParamValue[3] = 0;
  ParamValue[4] = 17;
  ParamControl[4] = 7;
  ParamValue[5] = -2;
  ParamKey[5] = 60;
  struct Case {
    int code;
    const char* alert;
  } cases[] = {
      {17, "Trying to assign channel #17.\rValue should be 1..16"},
      {127, "Trying to assign channel #127.\rValue should be 1..16"},
      {128, "Trying to fix channel with incorrect K0.\rValue should be 1..127"},
      {128 + 3, "Trying to assign channel #0 by K3.\rValue should be 1..16"},
      {128 + 4, "Trying to assign channel #17 by K4 (MIDI controller #7).\rValue should be 1..16"},
      {128 + 5, "Trying to assign channel #-2 by K5 (Key #60).\rValue should be 1..16"},
      {128 + 6, "Trying to assign channel #2147483647 by K6.\rValue should be 1..16"},   // no value yet
      {300, "Trying to assign channel #300.\rValue should be 1..16"},
  };
  for (const Case& c : cases) {
    responder.ExpectAlert(c.alert);
    EXPECT_EQ(ChannelConvert(c.code), ABORT) << c.code;
    EXPECT_EQ(LastPrompt(), c.alert);
  }
}

TEST_F(ChannelVelocity, VelocityScaledByTheInstance) {
  struct Case {
    int v, vinstance, velcontrol;
    int expected;
  } cases[] = {
      {100, 64, -1, 50},
      {127, 127, -1, 127},
      {127, 0, -1, 0},
      {200, 127, -1, 127},   // never above 127
      {-5, 64, -1, 0},       // nor below 0
      {100, 64, 7, 20},      // K7 holds 40
      {100, 64, 8, 50},      // K8 has no value: the code's velocity stands
      {100, 64, 9, 127},     // K9 holds a value far beyond any velocity
  };
  ParamValue[7] = 40;
  ParamValue[9] = 2000000000;
  for (const Case& c : cases)
    EXPECT_EQ(ClipVelocity(c.v, c.vinstance, c.velcontrol, 0), c.expected)
        << c.v << " " << c.vinstance << " K" << c.velcontrol;
  EXPECT_EQ(UsedRandom, 0);
}

TEST_F(ChannelVelocity, RandomVelocityStaysWithinItsRange) {
  SeedRandom(1);
  UsedRandom = 0;
  int low = 127, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const int v = ClipVelocity(127, 64, -1, 10);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_EQ(UsedRandom, 1);
  EXPECT_GE(low, 54);
  EXPECT_LE(high, 74);
  EXPECT_LT(low, 60);
  EXPECT_GT(high, 68);
  // The range from a K parameter; one without a value, or far beyond any velocity,
  // keeps the result a velocity.
  ParamValue[2] = 0;
  UsedRandom = 0;
  EXPECT_EQ(ClipVelocity(127, 64, -1, 128 + 2), 64);
  EXPECT_EQ(UsedRandom, 0);
  EXPECT_EQ(ClipVelocity(127, 64, -1, 128 + 1), 64);   // K1 has no value
  EXPECT_EQ(ClipVelocity(127, 64, -1, 128 + 500), 64);  // no such parameter
  ParamValue[2] = 2147483600;
  for (int i = 0; i < 200; ++i) {
    const int v = ClipVelocity(127, 64, -1, 128 + 2);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 127);
  }
}

}  // namespace
