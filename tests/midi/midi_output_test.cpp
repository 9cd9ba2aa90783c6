// The output services: SendToDriver's clamping and mirror, capture, program changes,
// controller resets, all-notes-off, the test melody and the throttle.

#include <algorithm>

#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/production.h"
#include "midi/midi_output.h"
#include "midi/tick_cycles.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "soundobjects/stream_capture.h"
#include "tests/midi/midi_fixture.h"
#include "timing/continuous_control.h"
#include "timing/performance.h"

namespace {

class MidiOutput : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    plat::vmidi::AddDestination("Synth");
    StartDriver();
    MessagesSinceMark();
  }
};

MIDIEvent Three(int status, int d1, int d2) {
  return MIDIEvent{0, kThreeByteEvent, static_cast<uint8_t>(status), static_cast<uint8_t>(d1), static_cast<uint8_t>(d2)};
}

TEST_F(MidiOutput, DataBytesAbove127AreClampedInTheRecord) {
  int last = -1;
  MIDIEvent e = Three(0x90, 200, 200);
  EXPECT_EQ(SendToDriver(1700, 0, &last, &e), 1);
  EXPECT_EQ(e.data1, 127);
  EXPECT_EQ(e.data2, 127);
  EXPECT_EQ(last, 0x90);
  // Running status is never used: the second NoteOn carries its status too.
  MIDIEvent f = Three(0x90, 62, 64);
  EXPECT_EQ(SendToDriver(1710, 0, &last, &f), 1);
  MIDIEvent p{0, kTwoByteEvent, 0xC0, 0, 5};
  EXPECT_EQ(SendToDriver(1720, 0, &last, &p), 1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(SentLines(), (std::vector<std::string>{"1700: 90 7F 7F", "1710: 90 3E 40", "1720: C0 05"}));
}

TEST_F(MidiOutput, PanicAndFailedSendsAbort) {
  int last = 0;
  MIDIEvent e = Three(0x90, 60, 64);
  Panic = 1;
  EXPECT_EQ(SendToDriver(0, 0, &last, &e), ABORT);
  Panic = 0;
  // A send that the MIDI system refused is not reported as done, whatever its length.
  plat::vmidi::FailNext(plat::vmidi::Operation::Send);
  EXPECT_EQ(SendToDriver(0, 0, &last, &e), ABORT);
  MIDIEvent p{0, kTwoByteEvent, 0xC0, 0, 5};
  plat::vmidi::FailNext(plat::vmidi::Operation::Send);
  EXPECT_EQ(SendToDriver(0, 0, &last, &p), ABORT);
  EXPECT_EQ(Nbytes, 0);
}

TEST_F(MidiOutput, OnlyTheFirstItemRegistersProgramChanges) {
  SoundOn = 1;
  ItemNumber = 2;
  int last = 0;
  MIDIEvent p{0, kTwoByteEvent, 0xC2, 0, 40};
  EXPECT_EQ(SendToDriver(0, 0, &last, &p), 1);
  EXPECT_EQ(CurrentMIDIprogram[3], 0);
  ItemNumber = 1;
  EXPECT_EQ(SendToDriver(0, 0, &last, &p), 1);
  EXPECT_EQ(CurrentMIDIprogram[3], 41);
  SoundOn = 0;
}

TEST_F(MidiOutput, CaptureDatesFromTheFirstEvent) {
  Stream.code = GiveSpaceFor<MIDIcode>(6);
  ASSERT_NE(Stream.code, nullptr);
  MIDIEvent e = Three(0x91, 60, 64);
  EXPECT_EQ(CaptureMidiEvent(500, 3, &e), 1);
  MIDIEvent p{0, kTwoByteEvent, 0xC1, 0, 9};
  EXPECT_EQ(CaptureMidiEvent(750, 4, &p), 1);   // grows the stream
  MIDIEvent r{0, kRawEvent, 0, 0, 0xF8};
  EXPECT_EQ(CaptureMidiEvent(800, 0, &r), 1);
  ASSERT_EQ(Stream.i, 6);
  const MIDIcode want[] = {{0, 0x91, 3}, {0, 60, 3}, {0, 64, 3}, {250, 0xC1, 4}, {250, 9, 4}, {300, 0xF8, 0}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ((*Stream.code)[k].time, want[k].time) << k;
    EXPECT_EQ((*Stream.code)[k].byte, want[k].byte) << k;
    EXPECT_EQ((*Stream.code)[k].sequence, want[k].sequence) << k;
  }
}

TEST_F(MidiOutput, ControllerResets) {
  // Nothing changed: nothing is sent, but the ticks are mixed in again.
  HideTicks = 1;
  EXPECT_EQ(ResetMIDIControllers(0, 0, 1), 1);
  EXPECT_TRUE(plat::vmidi::Sent().empty());
  EXPECT_EQ(HideTicks, 0);

  // What the performance changed goes back, 10 ms apart, from the current date.
  Tcurr = 30;
  ChangedVolume[3] = ChangedSwitch[0] = ChangedModulation[15] = 1;
  EXPECT_EQ(ResetMIDIControllers(0, 0, 1), 1);
  EXPECT_EQ(ChangedVolume[3] + ChangedSwitch[0] + ChangedModulation[15], 0);
  const auto lines = SentLines();
  ASSERT_EQ(lines.size(), 32u + 1u + 2u);
  EXPECT_EQ(lines[0], "300: B0 40 00");
  EXPECT_EQ(lines[31], "300: B0 5F 00");
  EXPECT_EQ(lines[32], "300: B3 07 5A");
  EXPECT_EQ(lines[33], "300: BF 01 00");
  EXPECT_EQ(lines[34], "300: BF 21 00");
  EXPECT_EQ(Tcurr, 30 + 32 + 1 + 1);
  EXPECT_EQ((*p_Oldvalue)[15].modulation, 0);
  EXPECT_EQ((*p_Oldvalue)[3].volume, 90);
}

TEST_F(MidiOutput, AllControllersFromZero) {
  plat::vmidi::ClearSent();
  const uint64_t before = plat::Microseconds();
  EXPECT_EQ(ResetMIDIControllers(1, 1, 0), 1);
  EXPECT_GE(plat::Microseconds() - before, 500u * 1000u);   // the half-second wait
  const auto lines = SentLines();
  ASSERT_EQ(lines.size(), 16u * 6u);
  const std::vector<std::string> channel0 = {"0: E0 7F 3F", "0: D0 00", "0: B0 01 00", "0: B0 21 00", "0: B0 07 5A",
                                             "0: B0 0A 40"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), channel0);
  EXPECT_EQ(lines.back(), "0: BF 0A 40");
  EXPECT_EQ(Tcurr, 0);
}

TEST_F(MidiOutput, AllNotesOffWithOutputOffAndOn) {
  OutMIDI = 0;
  responder.ExpectAlert("All Notes Off won't work since MIDI output is not active");
  EXPECT_EQ(AllNotesOffAllChannels(), 1);
  EXPECT_TRUE(plat::vmidi::Sent().empty());
  OutMIDI = 1;
  EXPECT_EQ(AllNotesOffAllChannels(), 1);
  const auto lines = SentLines();
  ASSERT_EQ(lines.size(), 16u + 2048u);
  EXPECT_EQ(lines[0], "0: B0 7B 00");
  EXPECT_EQ(lines[15], "450: BF 7B 00");
  EXPECT_EQ(lines[16], "480: 90 00 00");
  EXPECT_EQ(lines.back(), "480: 9F 7F 00");
  EXPECT_EQ(MessagesSinceMark(), (std::vector<std::string>{"Sending AllNotesOffs and NoteOffs…"}));
  // The controllers were played before the notes went.
  EXPECT_GE(GetDriverTime(), 48u);
}

TEST_F(MidiOutput, AllNotesOffWithoutDriver) {
  CoreMidiOutputOn = CoreMidiInputOn = 0;
  responder.ExpectAlert("Can't send ‘AllNotesOff’ because no MIDI output is active");
  EXPECT_EQ(AllNotesOffAllChannels(), ABORT);
}

TEST_F(MidiOutput, TheTestMelodyPlaysUntilAClick) {
  int sent = 0;
  plat::vmidi::SetSendObserver([&sent](const plat::vmidi::SentMessage& m) {
    if (m.bytes[0] == 0x93 && ++sent == 8) plat::SetButtonDown(true);   // the fourth NoteOff
  });
  // On the virtual clock the wait for the click asks the responder after each note:
  // no click yet after the first three, then the button is down.
  plat::Reply notYet;
  notYet.cancelled = true;
  for (int i = 0; i < 3; ++i) responder.Expect(plat::PromptKind::Alert, "Playing test on MIDI channel 4…", notYet);
  EXPECT_EQ(CheckMIDIOutPut(3), 1);
  EXPECT_FALSE(plat::Button());
  std::vector<plat::vmidi::SentMessage> notes;
  for (const auto& m : plat::vmidi::Sent())
    if ((m.bytes[0] & 0xF0) == 0x90) notes.push_back(m);
  ASSERT_EQ(notes.size(), 8u);
  // Three tenths of a beat (Pclock/Qclock = 1 s): 30 driver units, 300 ms.
  for (std::size_t k = 0; k < notes.size(); k += 2) {
    EXPECT_EQ(notes[k].bytes[0], 0x93);
    EXPECT_EQ(notes[k].bytes[2], 60);
    EXPECT_EQ(notes[k + 1].bytes[1], notes[k].bytes[1]);
    EXPECT_EQ(notes[k + 1].bytes[2], 0);
    EXPECT_EQ(notes[k + 1].timeStamp - notes[k].timeStamp, 300u * 1000000u);
    EXPECT_GE(notes[k].bytes[1], 48);
    EXPECT_LE(notes[k].bytes[1], 71);
  }
  plat::vmidi::SetSendObserver(nullptr);
  // A batch run has nobody to click: the melody ends after its first note, and says so.
  plat::SetButtonDown(false);
  plat::vmidi::ClearSent();
  responder.ExpectAlert("Playing test on MIDI channel 4…");
  EXPECT_EQ(CheckMIDIOutPut(3), 1);
  notes.clear();
  for (const auto& m : plat::vmidi::Sent())
    if ((m.bytes[0] & 0xF0) == 0x90) notes.push_back(m);
  EXPECT_EQ(notes.size(), 2u);
}

TEST_F(MidiOutput, TheTestMelodyRefusesToStart) {
  OutMIDI = 0;
  responder.ExpectAlert("MIDI output is off,  Check the Drivers menu.");
  EXPECT_EQ(CheckMIDIOutPut(0), 0);
  OutMIDI = 1;
  Mute = 1;
  responder.ExpectAlert("The ‘Mute’ button was checked on the control pannel…");
  EXPECT_EQ(CheckMIDIOutPut(0), 0);
  EXPECT_EQ(Mute, 0);
  EXPECT_TRUE(plat::vmidi::Sent().empty());
}

TEST_F(MidiOutput, TheThrottleIdlesUntilItsDate) {
  EXPECT_EQ(CheckMIDIbytes(1), 1);   // far below the limit
  MaxMIDIbytes = 10;
  Nbytes = 11;
  Tcurr = 150;
  EXPECT_EQ(CheckMIDIbytes(1), 1);
  EXPECT_GE(GetDriverTime(), 150u);
  EXPECT_EQ(Tbytes2, 0);
  EXPECT_EQ(Nbytes, 5);
  EXPECT_EQ(MessagesSinceMark(), std::vector<std::string>{});   // the idle line is not kept
  EXPECT_EQ(U8(WindowText(wMessage)).rfind("Idling (", 0), 0u);
}

}  // namespace
