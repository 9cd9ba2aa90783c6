// Continuous control streams: their steps, the table reader, the messages each
// control sends, the last values kept, the hand-over between two lines bending one
// channel, and failures.

#include <string>
#include <vector>

#include "core/control_rates.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "platform/midi_virtual.h"
#include "tests/midi/midi_fixture.h"
#include "timing/continuous_control.h"
#include "timing/control_indices.h"

namespace {

using Lines = std::vector<std::string>;

Hdl<Coordinates> Table(std::initializer_list<Coordinates> points) {
  Hdl<Coordinates> h = GiveSpaceFor<Coordinates>(static_cast<int64_t>(points.size()));
  int i = 0;
  for (const Coordinates& p : points) (*h)[i++] = p;
  return h;
}

class ContinuousControls : public MidiTest {
 protected:
  static constexpr int kLines = 3;
  static constexpr int32_t kOrigin = 1000;   // driver ms of item date 0

  void SetUp() override {
    MidiTest::SetUp();
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    lines_ = GiveSpaceFor<LineControls>(kLines);
    for (int i = 0; i < kLines; ++i) {
      (*lines_)[i] = LineControls{kStandardControls, GiveSpaceFor<ContinuousControl>(kStandardControls)};
      for (int p = 0; p < kStandardControls; ++p) (*(*lines_)[i].param)[p] = ContinuousControl{0, 0, 0, 0, 0, -1, 0, 0, nullptr};
    }
    active_ = GiveSpaceFor<ControlFlags>(kMIDIchannels);
    dates_ = GiveSpaceFor<ControlInts>(kMIDIchannels);
    seqs_ = GiveSpaceFor<ControlInts>(kMIDIchannels);
    for (int c = 0; c < kMIDIchannels; ++c)
      for (int p = 0; p < kStandardControls; ++p) {
        (*active_)[c][p] = 0;
        (*dates_)[c][p] = Infpos;
        (*seqs_)[c][p] = 0;
      }
  }

  // The object of line nseq carries a changing value of iparam on MIDI channel channel (1..16).
  int Start(int nseq, int iparam, int channel, double from, double to, int32_t start, int32_t end,
            Hdl<Coordinates> coords = nullptr, int32_t imax = 0, int silent = 0, int silent2 = 0) {
    const InstanceValue value{from, to, static_cast<int16_t>(iparam), 2, static_cast<int16_t>(channel), -1, imax,
                              coords};
    return StartContinuousControl(lines_, nseq, iparam, value, start, end, kOrigin, kLines, silent, silent2, &last_,
                                  active_, dates_, seqs_, p_Oldvalue);
  }
  int Next(int chan, int iparam, int silent = 0, int silent2 = 0) {
    return SendControl(lines_, kOrigin, chan, iparam, kLines, silent, silent2, &last_, active_, dates_, seqs_,
                       p_Oldvalue);
  }
  // Sends the channel's control until no line performs it, as the walk does at each
  // of its dates; the calls made.
  int Run(int chan, int iparam, int silent = 0, int silent2 = 0) {
    int calls = 0;
    while ((*active_)[chan][iparam] && calls < 100000) {
      EXPECT_EQ(Next(chan, iparam, silent, silent2), 1);
      ++calls;
    }
    return calls;
  }
  ContinuousControl& Record(int nseq, int iparam) { return (*(*lines_)[nseq].param)[iparam]; }

  Hdl<LineControls> lines_ = nullptr;
  Hdl<ControlFlags> active_ = nullptr;
  Hdl<ControlInts> dates_ = nullptr, seqs_ = nullptr;
  int last_ = 0;
};

TEST_F(ContinuousControls, StepsFollowTheChannelsRates) {
  EXPECT_EQ(Findibm(IPITCHBEND, 900, 0), 45);   // 46 messages
  EXPECT_EQ(Findibm(IVOLUME, 2000, 15), 100);
  EXPECT_EQ(Findibm(7, 2000, 0), 1);
  PressRate[3] = 10;   // channel 3 is chan 2
  EXPECT_EQ(Findibm(IPRESSURE, 2000, 2), 20);
  EXPECT_EQ(Findibm(IPRESSURE, 2000, 1), 100);
  // A long object at a high rate: 5 000 000 steps, not an overflow.
  ModulationRate[1] = 500;
  EXPECT_EQ(Findibm(IMODULATION, 10000000, 0), 5000000);
}

TEST_F(ContinuousControls, TableValues) {
  const Hdl<Coordinates> t = Table({{0, 0.}, {100, 10.}, {200, 30.}});
  struct Case {
    double x;
    double expected;
  } cases[] = {{0., 0.}, {0.25, 5.}, {0.5, 10.}, {0.75, 20.}, {1., 30.}, {-1., 0.}, {3., 30.}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetTableValue(c.x, 3, t, 0., 0.), c.expected) << c.x;
  EXPECT_DOUBLE_EQ(GetTableValue(0.25, 0, nullptr, 100., 200.), 125.);
  EXPECT_DOUBLE_EQ(GetTableValue(2., 0, nullptr, 100., 200.), 200.);
  // Tables that can't be read.
  EXPECT_EQ(GetTableValue(0.5, 4, t, 0., 0.), Infpos);
  EXPECT_EQ(GetTableValue(0.5, -1, t, 0., 0.), Infpos);
  EXPECT_EQ(GetTableValue(0.5, 3, nullptr, 0., 0.), Infpos);
  for (const Hdl<Coordinates> bad : {Table({{0, 0.}, {100, 10.}, {100, 20.}}), Table({{0, 0.}, {100, 10.}, {50, 20.}}),
                                     Table({{0, 0.}, {-10, 10.}})})
    EXPECT_EQ(GetTableValue(0.5, HandleCount(bad), bad, 0., 0.), Infpos);
}

TEST_F(ContinuousControls, APitchBendStreamAtTheDefaultRate) {
  // Two seconds from 0 to 16383 on channel 1: 101 messages, 20 ms apart, LSB first.
  ASSERT_EQ(Start(0, IPITCHBEND, 1, 0., 16383., 0, 2000), 1);
  EXPECT_EQ(Run(0, IPITCHBEND), 100);
  const Lines sent = SentLines();
  ASSERT_EQ(sent.size(), 101u);
  EXPECT_EQ(sent[0], "1000: E0 00 00");
  EXPECT_EQ(sent[1], "1020: E0 23 01");   // 163
  EXPECT_EQ(sent[50], "2000: E0 7F 3F");   // 8191
  EXPECT_EQ(sent[100], "3000: E0 7F 7F");
  EXPECT_EQ((*p_Oldvalue)[0].pitchbend, 16383);
  EXPECT_EQ(ChangedPitchbend[0], 1);
  EXPECT_EQ(Tcurr, 3000 / Time_res);
  // The stream is over and the channel free.
  EXPECT_EQ(Record(0, IPITCHBEND).ibm, -1);
  EXPECT_EQ((*dates_)[0][IPITCHBEND], Infpos);
}

TEST_F(ContinuousControls, TheMessagesOfEachControl) {
  struct Case {
    int iparam, channel;
    double from, to;
    Lines expected;
  } cases[] = {
      {IVOLUME, 3, 0., 127., {"1100: B2 07 00", "1120: B2 07 2A", "1140: B2 07 54", "1160: B2 07 7F"}},
      {IMODULATION, 1, 0., 16383.,
       {"1100: B0 01 00", "1100: B0 21 00", "1120: B0 01 2A", "1120: B0 21 55", "1140: B0 01 55", "1140: B0 21 2A",
        "1160: B0 01 7F", "1160: B0 21 7F"}},
      {IPRESSURE, 6, 127., 0., {"1100: D5 7F", "1120: D5 54", "1140: D5 2A", "1160: D5 00"}},
      {IPANORAMIC, 16, 0., 127., {"1100: BF 0A 00", "1120: BF 0A 2A", "1140: BF 0A 54", "1160: BF 0A 7F"}},
      // Bytes above 127 leave as 127, never as a status byte.
      {IVOLUME, 1, 0., 300., {"1100: B0 07 00", "1120: B0 07 64", "1140: B0 07 7F", "1160: B0 07 7F"}},
      {IPRESSURE, 1, 0., 300., {"1100: D0 00", "1120: D0 64", "1140: D0 7F", "1160: D0 7F"}},
      // Values below 0 are not sent; the stream goes on.
      {IPITCHBEND, 1, -16383., 16383., {"1140: E0 55 2A", "1160: E0 7F 7F"}},
  };
  for (const Case& c : cases) {
    plat::vmidi::ClearSent();
    ASSERT_EQ(Start(0, c.iparam, c.channel, c.from, c.to, 100, 160), 1);
    EXPECT_EQ(Run(c.channel - 1, c.iparam), 3);
    EXPECT_EQ(SentLines(), c.expected) << c.iparam << " on " << c.channel;
  }
  // The last values of the byte controls are what was sent.
  EXPECT_EQ((*p_Oldvalue)[2].volume, 127);
  EXPECT_EQ((*p_Oldvalue)[0].volume, 127);
  EXPECT_EQ((*p_Oldvalue)[0].pressure, 127);
  EXPECT_EQ((*p_Oldvalue)[5].pressure, 0);
  EXPECT_EQ((*p_Oldvalue)[15].panoramic, 127);
  EXPECT_EQ((*p_Oldvalue)[0].modulation, 16383);
  for (const char* changed : {ChangedVolume, ChangedPressure, ChangedModulation}) EXPECT_EQ(changed[0], 1);
  EXPECT_EQ(ChangedPanoramic[15], 1);
}

TEST_F(ContinuousControls, ABreakpointTableShapesTheStream) {
  const Hdl<Coordinates> t = Table({{0, 0.}, {30, 127.}, {60, 0.}});
  ASSERT_EQ(Start(0, IVOLUME, 1, 0., 0., 100, 160, t, 3), 1);
  Run(0, IVOLUME);
  EXPECT_EQ(SentLines(), (Lines{"1100: B0 07 00", "1120: B0 07 54", "1140: B0 07 54", "1160: B0 07 00"}));
  // A table whose abscissas go back can't be read: the stream stops the performance.
  plat::vmidi::ClearSent();
  const Hdl<Coordinates> bad = Table({{0, 0.}, {30, 127.}, {20, 0.}});
  EXPECT_EQ(Start(1, IVOLUME, 2, 0., 0., 100, 160, bad, 3), ABORT);
  EXPECT_TRUE(SentLines().empty());
}

TEST_F(ContinuousControls, TwoLinesBendingOneChannel) {
  // Line 0 bends channel 1 from 0 ms to 1000 ms; line 1 from 500 ms to 1500 ms.
  ASSERT_EQ(Start(0, IPITCHBEND, 1, 0., 1000., 0, 1000), 1);
  ASSERT_EQ(Start(1, IPITCHBEND, 1, 2000., 4000., 500, 1500), 1);
  EXPECT_EQ(Record(1, IPITCHBEND).ibm, 50);
  EXPECT_EQ((*seqs_)[0][IPITCHBEND], 0);
  // Only the line that started first sends; when its stream ends, line 1 takes over at
  // the step its dates reach (26 of 50, at 1020 ms) and ends at its own end value.
  EXPECT_EQ(Run(0, IPITCHBEND), 50 + 25);
  const Lines sent = SentLines();
  ASSERT_EQ(sent.size(), 51u + 25u);
  EXPECT_EQ(sent[50], "2000: E0 68 07");   // 1000, line 0's end
  EXPECT_EQ(sent[51], "2020: E0 60 17");   // 3040, line 1 at step 26
  EXPECT_EQ(sent.back(), "2500: E0 20 1F");   // 4000
  EXPECT_EQ(Record(0, IPITCHBEND).ibm, -1);
  EXPECT_EQ(Record(1, IPITCHBEND).ibm, -1);
}

TEST_F(ContinuousControls, ANewObjectEndsTheStreamOfTheObjectBefore) {
  ASSERT_EQ(Start(0, IMODULATION, 1, 0., 16383., 0, 1000), 1);
  ASSERT_EQ(Next(0, IMODULATION), 1);
  // The next object on the line starts at 40 ms: the old stream sends its last message
  // and the new one takes the channel with its first.
  ASSERT_EQ(Start(0, IMODULATION, 1, 100., 100., 40, 100), 1);
  EXPECT_EQ(SentLines(), (Lines{"1000: B0 01 00", "1000: B0 21 00", "1020: B0 01 02", "1020: B0 21 47",
                                "1040: B0 01 05", "1040: B0 21 0F", "1040: B0 01 00", "1040: B0 21 64"}));
  EXPECT_EQ(Record(0, IMODULATION).ibm, 3);
  EXPECT_EQ(Record(0, IMODULATION).step, 1);
}

TEST_F(ContinuousControls, SilentModesSendNothingButKeepTheLastValues) {
  ASSERT_EQ(Start(0, IVOLUME, 4, 10., 100., 0, 60, nullptr, 0, 1, 0), 1);
  Run(3, IVOLUME, 1, 0);
  ASSERT_EQ(Start(0, IPANORAMIC, 4, 10., 50., 0, 60, nullptr, 0, 0, 1), 1);
  Run(3, IPANORAMIC, 0, 1);
  EXPECT_TRUE(SentLines().empty());
  EXPECT_EQ((*p_Oldvalue)[3].volume, 100);
  EXPECT_EQ((*p_Oldvalue)[3].panoramic, 50);
  EXPECT_EQ(ChangedVolume[3], 1);
}

TEST_F(ContinuousControls, LongStreamsDateTheirMessagesExactly) {
  // Ten million ms at 500 messages per second: duration * step is far beyond 32 bits.
  PitchbendRate[1] = 500;
  ASSERT_EQ(Start(0, IPITCHBEND, 1, 0., 16383., 0, 10000000), 1);
  Record(0, IPITCHBEND).step = 4999999;
  plat::vmidi::ClearSent();
  ASSERT_EQ(Next(0, IPITCHBEND), 1);
  EXPECT_EQ(SentLines(), (Lines{"10000998: E0 7E 7F"}));   // 16382, at 9 999 998 ms
  EXPECT_EQ((*dates_)[0][IPITCHBEND], 10000000);
}

TEST_F(ContinuousControls, FailuresAreReturned) {
  ASSERT_EQ(Start(0, IPITCHBEND, 1, 0., 16383., 0, 1000), 1);
  // A send that the MIDI system refused is a failure of the stream.
  plat::vmidi::FailNext(plat::vmidi::Operation::Send);
  EXPECT_EQ(Next(0, IPITCHBEND), ABORT);
  // Inconsistent arguments.
  EXPECT_EQ(Next(0, 5), ABORT);
  EXPECT_EQ(Next(16, IPITCHBEND), ABORT);
  EXPECT_EQ(Next(1, IPITCHBEND), ABORT);   // not active on channel 2
  (*seqs_)[0][IPITCHBEND] = kLines;
  EXPECT_EQ(Next(0, IPITCHBEND), ABORT);
  (*seqs_)[0][IPITCHBEND] = 0;
  EXPECT_EQ(Start(0, IPITCHBEND, 17, 0., 1., 0, 1000), ABORT);
  EXPECT_EQ(Start(0, IPITCHBEND, 0, 0., 1., 0, 1000), ABORT);
  EXPECT_EQ(Start(kLines, IPITCHBEND, 1, 0., 1., 0, 1000), ABORT);
  // An object too short for one step sends nothing and takes no channel.
  plat::vmidi::ClearSent();
  EXPECT_EQ(Start(2, IVOLUME, 1, 0., 1., 0, 10), 1);
  EXPECT_EQ((*active_)[0][IVOLUME], 0);
  EXPECT_TRUE(SentLines().empty());
}

}  // namespace
