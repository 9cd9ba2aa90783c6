// The pause of a performance and its waits for the output to drain: on the virtual
// clock they move the clock on, they end when the user stops, and they are bounded.

#include "core/engine_state.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "midi/midi_output.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "soundobjects/midi_file_writer.h"
#include "tests/midi/midi_fixture.h"
#include "timing/performance.h"

namespace {

class PerformanceWaits : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    plat::vmidi::AddDestination("Synth");
    StartDriver();
  }
  void TearDown() override {
    MIDIfileOn = 0;
    plat::SetButtonDown(false);
    MidiTest::TearDown();
  }
  // A NoteOn at date ms, and the performance scheduled up to until (driver units).
  static void Play(int32_t ms, int32_t until) {
    int last = 0;
    MIDIEvent e{ms / Time_res, kThreeByteEvent, 0x90, 60, 64};
    ASSERT_EQ(SendToDriver(ms, 0, &last, &e), 1);
    Tcurr = until;
  }
  // A click in the front window: the button goes down and comes up again.
  // The mouse-up of an earlier click that no poll took is gone by then.
  static void Click() {
    plat::FlushEvents(plat::everyEvent);
    ClickInFrontWindow();
  }
  static std::string Message() { return U8(WindowText(wMessage)); }
  static bool MessageShown() { return Window[wMessage] != nullptr && Window[wMessage]->visible; }
};

TEST_F(PerformanceWaits, TheOutputDrainsOnTheVirtualClock) {
  Play(0, 250);   // 2.5 s ahead
  const uint64_t before = plat::Microseconds();
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  // The clock was moved on to the date of the last message, not slept through.
  EXPECT_EQ(GetDriverTime(), 250u);
  EXPECT_EQ(plat::Microseconds() - before, 2500000u);
  EXPECT_EQ(Nbytes, 0);
  EXPECT_EQ(WaitOn, 0);
  EXPECT_EQ(Message(), "Waiting for end of play (1 sec)");
  EXPECT_FALSE(MessageShown());
  EXPECT_EQ(WhenItStarted, plat::TickCount());
  // Nothing sent since: no wait at all.
  Tcurr = 400;
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  EXPECT_EQ(GetDriverTime(), 250u);
}

TEST_F(PerformanceWaits, NoWaitWithoutRealTimeOutput) {
  Play(0, 250);
  Panic = 1;
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  Panic = 0;
  OutMIDI = 0;
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  EXPECT_EQ(WaitForLastSounds(0), 1);
  EXPECT_EQ(GetDriverTime(), 0u);
}

TEST_F(PerformanceWaits, AStopEndsTheWait) {
  Play(0, 30000);   // five minutes of music to come
  plat::PostInterrupt();
  EXPECT_EQ(WaitForEmptyBuffer(), ABORT);
  EXPECT_LT(GetDriverTime(), 10u);
  EXPECT_EQ(WaitOn, 0);
  EXPECT_EQ(Nbytes, 1);   // not drained
}

TEST_F(PerformanceWaits, AClickPausesAndTheWaitGoesOn) {
  Play(0, 100);
  Click();
  // Nobody ends the pause in a headless run: it resumes, and the output drains.
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  EXPECT_EQ(GetDriverTime(), 100u);
  // An interaction loaded but not compiled is compiled after the pause.
  Play(1000, 200);
  LoadedIn = 1;
  CompiledIn = 0;
  Click();
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  EXPECT_EQ(CompiledIn, 1);
}

TEST_F(PerformanceWaits, WhileAMIDIFileIsWrittenAClickAsks) {
  MIDIfileOn = 1;
  Play(0, 500);
  EXPECT_EQ(WaitForEmptyBuffer(), 1);
  EXPECT_EQ(GetDriverTime(), 0u);
  Click();
  responder.ExpectQuestion("Continue writing MIDI file", 2);   // No
  EXPECT_EQ(WaitForEmptyBuffer(), NO);
  Click();
  responder.ExpectQuestion("Continue writing MIDI file", 1);
  EXPECT_EQ(WaitForEmptyBuffer(), YES);
  plat::PostInterrupt();
  EXPECT_EQ(WaitForEmptyBuffer(), ABORT);
}

TEST_F(PerformanceWaits, LastSoundsWaitUntilTheBound) {
  Play(0, 300);
  EXPECT_EQ(WaitForLastSounds(100), 1);
  EXPECT_EQ(GetDriverTime(), 200u);
  EXPECT_EQ(Message(), "");   // the countdown was cleared
  EXPECT_EQ(WaitOn, 0);
  // Infpos: at once.
  EXPECT_EQ(WaitForLastSounds(Infpos), 1);
  EXPECT_EQ(GetDriverTime(), 200u);
}

TEST_F(PerformanceWaits, LastSoundsWaitIsBoundedWhileTheButtonIsHeld) {
  // The wait ends only with the button up: held down, it still ends, a second later.
  Play(0, 0);
  plat::SetButtonDown(true);
  EXPECT_EQ(WaitForLastSounds(100), 1);
  EXPECT_EQ(GetDriverTime(), 100u);
}

TEST_F(PerformanceWaits, AStopDuringTheLastSoundsResetsTheOutput) {
  Play(4000, 500);
  plat::PostInterrupt();
  EXPECT_EQ(WaitForLastSounds(0), ABORT);
  const auto sent = plat::vmidi::Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].flushed);   // the NoteOn still held was dropped
  EXPECT_EQ(Tcurr, 0);
  // A click pauses; the pause is resumed and the wait goes on.
  Play(0, 50);
  Click();
  EXPECT_EQ(WaitForLastSounds(0), 1);
  EXPECT_EQ(GetDriverTime(), 50u);
}

TEST_F(PerformanceWaits, InterruptSound) {
  EXPECT_EQ(InterruptSound(), 1);
  // An interaction loaded but not compiled is compiled after the pause.
  LoadedIn = 1;
  CompiledIn = 0;
  EXPECT_EQ(InterruptSound(), 1);
  EXPECT_EQ(CompiledIn, 1);
  MIDIfileOn = 1;
  responder.ExpectQuestion("Continue writing MIDI file", 2);
  EXPECT_EQ(InterruptSound(), ABORT);
  responder.ExpectQuestion("Continue writing MIDI file", 1);
  EXPECT_EQ(InterruptSound(), 1);
}

}  // namespace
