// The performance walk: the order of the sources, what an object's start sends, how
// its records are emitted (truncated, cyclic, mapped, pre-rolled), and the modes that
// draw or capture instead of sounding.

#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"
#include "tests/timing/performance_fixture.h"
#include "timing/continuous_control.h"
#include "timing/performance_params.h"
#include "timing/piano_roll.h"

namespace {

using Lines = std::vector<std::string>;

// The bars that a piano roll is asked to draw: key, channel, start and end (ms).
struct Bar {
  int key, channel;
  int32_t start, end;
  bool operator==(const Bar&) const = default;
};
std::vector<Bar> gBars;
plat::LongRect gPicture;
int RecordBar(int key, int nseq, int channel, int32_t end, Hdl<Hdl<SequencePerformance>> perf, int32_t, int32_t, int,
              int, int, const plat::LongRect*, int*) {
  gBars.push_back({key, channel, static_cast<int32_t>((*(*perf)[nseq])->starttime[key]), end});
  return OK;
}
int SpendingBar(int key, int nseq, int channel, int32_t end, Hdl<Hdl<SequencePerformance>> perf, int32_t left,
                int32_t top, int keyheight, int lowest, int highest, const plat::LongRect* rect, int* interrupted) {
  Nbytes = 1000;
  return RecordBar(key, nseq, channel, end, perf, left, top, keyheight, lowest, highest, rect, interrupted);
}
int RecordPicture(int, const plat::LongRect* rect) {
  gPicture = *rect;
  return OK;
}

class PerformanceWalk : public PerformanceTest {
 protected:
  void SetUp() override {
    PerformanceTest::SetUp();
    // One performance each: the end question is answered No.
    NoRepeat = 1;
  }
  void TearDown() override {
    Hooks = kHeadlessHooks;
    MyDisposeHandle(&Stream.code);
    PerformanceTest::TearDown();
  }
  // An instance of prototype j without values of its own, at full velocity: its notes
  // have the velocities of its code.
  int32_t Object(int32_t j, int32_t start, int32_t end, int channel = 1) {
    return Instance(j, start, end, channel, 0, 127, false);
  }
};

TEST_F(PerformanceWalk, SourcesDueAtOneDate) {
  // At 500 ms a volume stream of channel 2, the start of instance 2 and the release of
  // instance 3 are due: the stream's message goes first, then the lower instance, even
  // though instance 3 was the one playing before.
  Note(60, 500, 1500);
  Note(64, 0, 500);
  const int32_t k = Note(72, 400, 600, 2, 1);
  Value(k, IVOLUME).mode = 2;
  Value(k, IVOLUME).start = 0.;
  Value(k, IVOLUME).end = 127.;
  EXPECT_EQ(Perform(), OK);
  // Instance 4 starts its stream (200 ms at 50 messages a second: 10 steps of 20 ms)
  // after its initial controllers; the stream goes before the notes due with it, its
  // own release at 600 ms included.
  const Lines expected = {
      "700: B0 07 5A",  "700: B0 0A 40",  "700: E0 7F 3F",  "700: D0 00",     "700: B0 01 00",  "700: B0 21 00",
      "700: 90 40 40",  "1100: B1 07 00", "1100: B1 0A 40", "1100: E1 7F 3F", "1100: D1 00",    "1100: B1 01 00",
      "1100: B1 21 00", "1100: B1 07 00", "1100: 91 48 40", "1120: B1 07 0C", "1140: B1 07 19", "1160: B1 07 26",
      "1180: B1 07 32", "1200: B1 07 3F", "1200: 90 3C 40", "1200: 90 40 00", "1220: B1 07 4C", "1240: B1 07 58",
      "1260: B1 07 65", "1280: B1 07 72", "1300: B1 07 7F", "1300: 91 48 00", "2200: 90 3C 00"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(PerformanceWalk, AContinuousPitchBend) {
  // The bend goes from 0 to 16383 over the note's 200 ms: after the object's start value
  // among its first controllers, a message every 20 ms (50 a second), each at the value
  // the straight line has at its date, from the object's start to its end.
  const int32_t k = Note(60, 0, 200);
  Value(k, IPITCHBEND).mode = 2;
  Value(k, IPITCHBEND).start = 0.;
  Value(k, IPITCHBEND).end = 16383.;
  EXPECT_EQ(Perform(), OK);
  Lines bends;
  for (const std::string& line : Log())
    if (line.find(": E0 ") != std::string::npos) bends.push_back(line);
  Lines expected = {"700: E0 00 00"};
  for (int step = 0; step <= 10; ++step) {
    const int value = 16383 * step / 10;
    char line[32];
    std::snprintf(line, sizeof line, "%d: E0 %02X %02X", 700 + 20 * step, value % 128, value / 128);
    expected.push_back(line);
  }
  EXPECT_EQ(bends, expected);
}

TEST_F(PerformanceWalk, AnObjectShorterThanItsCodeEndsWithIt) {
  // What is due after the instance's end, the releases included, is sent at its end.
  GiveMIDI(a, {{0, 0x90, 0}, {0, 60, 0}, {0, 64, 0}, {1000, 0x80, 0}, {0, 60, 0}, {0, 0, 0},
               {0, 0x90, 0}, {0, 62, 0}, {0, 64, 0}, {100, 0x80, 0}, {0, 62, 0}, {0, 0, 0}},
           1100);
  const int32_t k = Object(a, 0, 600);
  At(k).alpha = At(k).beta = 1.;
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"700: 90 3C 40", "1300: 90 3C 00", "1300: 90 3E 40", "1300: 90 3E 00"}));
}

TEST_F(PerformanceWalk, ACyclicObjectPlaysItsPeriods) {
  // A period of 1000 ms from the object's start, played three times; with the NoteOffs
  // discarded, only the last period's release is sent.
  GiveMIDI(b, {{0, 0x90, 0}, {0, 62, 0}, {0, 64, 0}, {500, 0x80, 0}, {0, 62, 0}, {0, 0, 0}}, 1000);
  (*p_PeriodMode)[b] = -1;
  (*p_BeforePeriod)[b] = 0.f;
  const struct {
    int discard;
    Lines log;
  } kCases[] = {
      {0, {"700: 90 3E 40", "1200: 90 3E 00", "1700: 90 3E 40", "2200: 90 3E 00", "2700: 90 3E 40", "3200: 90 3E 00"}},
      {1, {"700: 90 3E 40", "1700: 90 3E 40", "2700: 90 3E 40", "3200: 90 3E 00"}},
  };
  const int32_t k = Object(b, 0, 3000);
  At(k).alpha = 3.;
  At(k).beta = 1.;
  At(k).periods = 3;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.discard);
    (*p_DiscardNoteOffs)[b] = static_cast<int8_t>(c.discard);
    ClearLog();
    EXPECT_EQ(Perform(), OK);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(PerformanceWalk, AMappedNoteIsReleasedOnTheKeySent) {
  // The map moves key 60 to 64 at the note's start and to 67 at its end: the release
  // goes to 64. The simple note lasts 1000 ms times its ratio, with the instance's
  // velocity.
  const int32_t k = Note(60, 0, 1500, 1, 0, 100);
  At(k).alpha = At(k).beta = 1.5;
  At(k).maptype = 2;
  At(k).map0 = KeyMap{48, 72, 52, 76};
  At(k).map1 = KeyMap{48, 72, 55, 79};
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"), {"700: 90 40 64", "2200: 90 40 00"}));
}

TEST_F(PerformanceWalk, AMappedNoteNotStruckAgainIsStillReleased) {
  // Without strike mode the second note on the mapped key is not sent, but it counts:
  // the key sent is released at the last release, not left sounding.
  StrikeAgainDefault = 0;
  for (int32_t k : {Note(60, 0, 1000), Note(60, 500, 1500)}) {
    At(k).maptype = 1;
    At(k).map0 = KeyMap{48, 72, 52, 76};
    At(k).contparameters.number = 0;
  }
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"700: 90 40 40", "2200: 90 40 00"}));
}

TEST_F(PerformanceWalk, AnObjectWithoutChannelPlaysOnItsCodesChannels) {
  // The instance names no channel: every message of the code keeps its own.
  GiveMIDI(a, {{0, 0xC2, 0}, {0, 5, 0}, {0, 0x92, 0}, {0, 60, 0}, {0, 64, 0}, {500, 0x82, 0}, {0, 60, 0}, {0, 0, 0}},
           500);
  Object(a, 0, 500, 0);
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"700: C2 05", "700: 92 3C 40", "1200: 92 3C 00"}));
  // With a channel, the instance's replaces them.
  ClearLog();
  At(2).channel = 4;
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"700: C3 05", "700: 93 3C 40", "1200: 93 3C 00"}));
}

TEST_F(PerformanceWalk, ControllerSwitches) {
  // Bits 0 and 5 of channel 1: controllers 64 and 69 on, the 30 others off; a next
  // object with the same mask sends nothing, and the end turns the switches off.
  Object(a, 0, 500);
  Object(b, 500, 1000);
  for (int32_t k : {2, 3}) {
    Hdl<int32_t> masks = GiveSpaceFor<int32_t>(16);
    for (int c = 0; c < 16; ++c) (*masks)[c] = c == 0 ? (1 << 0) | (1 << 5) : 0;
    Specs(k).switches = masks;
  }
  EXPECT_EQ(Perform(), OK);
  Lines expected;
  for (int b = 0; b < 32; ++b) {
    char line[32];
    std::snprintf(line, sizeof line, "700: B0 %02X %s", 64 + b, b == 0 || b == 5 ? "7F" : "00");
    expected.push_back(line);
  }
  expected.insert(expected.end(), {"1200: B0 40 00", "1200: B0 45 00"});
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(ChangedSwitch[0], 1);
}

TEST_F(PerformanceWalk, TheDilationRatioAsAController) {
  // log10(2) * 32 + 64 = 73 on controller 20, on channel 1 when the prototype names
  // none or channel 1, else on its channel; not beyond 16.
  (*p_AlphaCtrl)[a] = 1;
  (*p_AlphaCtrlNr)[a] = 20;
  const struct {
    int8_t channel;
    Lines log;
  } kCases[] = {{-1, {"700: B0 14 49"}}, {1, {"700: B0 14 49"}}, {3, {"700: B2 14 49"}}, {16, {"700: BF 14 49"}}, {17, {}}};
  const int32_t k = Object(a, 0, 500);
  At(k).alpha = At(k).beta = 2.;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.channel);
    (*p_AlphaCtrlChan)[a] = c.channel;
    ClearLog();
    EXPECT_EQ(Perform(), OK);
    EXPECT_EQ(Log(), c.log);
  }
  // No controller number: nothing is sent.
  (*p_AlphaCtrlNr)[a] = -1;
  ClearLog();
  EXPECT_EQ(Perform(), OK);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PerformanceWalk, ATruncatedStartPlaysWhatIsInForce) {
  // Cut 400 ms from its start, the object first plays what its code set before the
  // cut (the volume, the note that ends there) at the date of its first record.
  GiveMIDI(c, {{0, 0xB0, 0}, {0, 7, 0}, {0, 100, 0}, {0, 0x90, 0}, {0, 60, 0}, {0, 64, 0}, {300, 0x80, 0},
               {0, 60, 0}, {0, 0, 0}, {200, 0x90, 0}, {0, 62, 0}, {0, 64, 0}, {500, 0x80, 0}, {0, 62, 0},
               {0, 0, 0}},
           1000);
  const int32_t k = Object(c, 0, 600);
  At(k).alpha = At(k).beta = 1.;
  At(k).TrBeg = 400;
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Lines({"800: B0 07 64", "800: 90 3C 40", "800: 90 3C 00", "800: 90 3E 40", "1300: 90 3E 00"}));
}

TEST_F(PerformanceWalk, APreRollMovesTheItemLater) {
  // The code starts 200 ms before the object: the whole item moves 200 ms later, and
  // the pre-roll is heard at the usual first date.
  GiveMIDI(b, {{0, 0x90, 0}, {0, 60, 0}, {0, 64, 0}, {500, 0x80, 0}, {0, 60, 0}, {0, 0, 0}}, 500);
  (*p_PreRoll)[b] = 200;
  (*p_PreRollMode)[b] = -1;
  const int32_t k = Instance(b, 0, 300, 1, 0, 127);
  At(k).alpha = At(k).beta = 1.;
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("900"), {"700: 90 3C 40", "1200: 90 3C 00"}));
}

TEST_F(PerformanceWalk, ValuesBeyondTheStreamsAndBrokenTables) {
  // A Csound parameter (index 40) changing along the object has no stream: the note
  // plays as it would without it.
  const int32_t k = Note(60, 0, 500);
  AddValue(k, 40, 0., 1.);
  EXPECT_EQ(Perform(), OK);
  EXPECT_EQ(Log(), Join(DefaultControllers("700"), {"700: 90 3C 40", "1200: 90 3C 00"}));
  // A breakpoint table whose abscissas go back can't be read: the stream stops the
  // performance as a failure.
  ClearLog();
  ResetControllers = 0;
  const int32_t broken = Note(62, 500, 1000);
  Value(broken, IVOLUME).mode = 2;
  Value(broken, IVOLUME).imax = 3;
  Value(broken, IVOLUME).coords = Table({{0, 10.}, {200, 20.}, {100, 30.}});
  EXPECT_EQ(Perform(), ABORT);
}

TEST_F(PerformanceWalk, AChannelOutOfRangeStopsThePerformance) {
  Note(60, 0, 500, 17);
  responder.ExpectAlert("Trying to assign channel #17.\rValue should be 1..16");
  EXPECT_EQ(Perform(), ABORT);
  EXPECT_TRUE(Log().empty());
}

TEST_F(PerformanceWalk, APianoRollDrawsTheNotesAndSendsNothing) {
  Hooks.DrawPianoNote = RecordBar;
  Hooks.OpenGraphic = RecordPicture;
  gBars.clear();
  Note(60, 0, 1000);
  Note(64, 1000, 2000);
  Note(67, 2000, 3000, 2);
  Tcurr = 1234;
  // Nothing is sent: the MIDI budget, spent at every note drawn, is never waited for.
  MaxMIDIbytes = 10;
  Hooks.DrawPianoNote = SpendingBar;
  const uint32_t before = GetDriverTime();
  EXPECT_EQ(Perform(1), OK);
  EXPECT_EQ(GetDriverTime(), before);
  EXPECT_EQ(Nbytes, 1000);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(gBars, std::vector<Bar>({{60, 0, 0, 1000}, {64, 0, 1000, 2000}, {67, 1, 2000, 3000}}));
  EXPECT_EQ(gPicture.right, MakePianoRollFrame(FindPianoRollRange(4, 0), 0).width);
  EXPECT_EQ(Tcurr, 1234);
  // The channel's values are kept all the same, for the next performance to start from.
  EXPECT_EQ((*p_Oldvalue)[0].volume, 90);
}

TEST_F(PerformanceWalk, ACaptureTakesWhatIsSentFromDateZero) {
  OutMIDI = 0;
  ItemCapture = 1;
  Stream.code = GiveSpaceFor<MIDIcode>(200);
  Stream.i = 0;
  const int32_t k = Note(60, 0, 500);
  At(k).contparameters.number = 0;
  Note(62, 500, 1000);
  At(k + 1).contparameters.number = 0;
  EXPECT_EQ(Perform(), OK);
  ItemCapture = 0;
  EXPECT_TRUE(Log().empty());
  std::vector<std::vector<int32_t>> captured;
  for (int32_t i = 0; i < Stream.i; ++i) captured.push_back({(*Stream.code)[i].time, (*Stream.code)[i].byte});
  EXPECT_EQ(captured, (std::vector<std::vector<int32_t>>{{0, 0x90}, {0, 60}, {0, 64}, {500, 0x90}, {500, 60},
                                                          {500, 0}, {500, 0x90}, {500, 62}, {500, 64}, {1000, 0x90},
                                                          {1000, 62}, {1000, 0}}));
}

}  // namespace
