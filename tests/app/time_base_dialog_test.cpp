// The Time base and Tick settings dialogs as the user works them: the fields shown
// and read back, a cycle shortened, a duration out of range, a new time base, a cell
// opened while another is open, and a tick cycle captured.

#include <algorithm>
#include <string>

#include "app/event_loop.h"
#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/tick_tables.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/midi_virtual.h"
#include "platform/windows.h"
#include "soundobjects/stream_capture.h"
#include "tests/support/qm_test.h"

namespace {

// Works the Time base and Tick settings dialogs through clicks and typed fields, then checks the
// tick tables, the clock and the boxes. SetUp fills the tables and globals and puts them in the
// dialogs; a test then either types and calls a Get function directly, or clicks an item and lets
// MainEvent handle it. The tables, indexed by cycle and then by cell from 0, are shared by both
// dialogs. A derived fixture adds a virtual MIDI driver to play and capture the ticks.
class TimeBaseDialog : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    InitTickTables();
    InitTickGlobals();
    Pclock = Qclock = 1.;
    Time_res = 10;
    // Comes last because it shows the values set above; run earlier, the dialogs would hold old
    // fields.
    for (const int which : {1, 2, 3, 0}) SetTickParameters(which, MAXTICKBEATS);
  }
  static int Click(int w, int item, uint16_t modifiers = 0) {
    ShowWindowInFront(w);
    plat::ShowWindow(gpDialogs[w]);
    // The dialog must be shown and in front before it is clicked. MainEvent then handles the
    // click, and its result is what the caller gets.
    plat::BringToFront(gpDialogs[w]);
    plat::ClickDialogItem(gpDialogs[w], item, modifiers);
    return app::MainEvent();
  }
  // Sets the text without touching Dirty; the Get functions of this dialog notice the change
  // themselves.
  static void Type(int w, int item, const char* text) { plat::SetDialogItemText(gpDialogs[w], item, text); }
  static std::string Field(int w, int item) { return plat::GetDialogItemText(gpDialogs[w], item); }
  static int Box(int w, int item) { return plat::GetControlValue(plat::DialogItemAt(gpDialogs[w], item)->control); }
};

TEST_F(TimeBaseDialog, FieldsShowTheCyclesAndAreReadBack) {
  EXPECT_EQ(Field(wTimeBase, TickKeyItem(1)), "84");
  EXPECT_EQ(Field(wTimeBase, TickDurationItem(2)), "50");
  EXPECT_EQ(Box(wTimeBase, TickCellItem(0, 0)), 1);
  EXPECT_EQ(Box(wTimeBase, TickCellItem(1, 3)), 1);
  Type(wTimeBase, TickKeyItem(1), "60");
  Type(wTimeBase, PtickItem(2), "3");
  Type(wTimeBase, TickDurationItem(0), "");   // empty: twice the time resolution
  EXPECT_EQ(GetTickParameters(), OK);
  EXPECT_EQ(TickKey[1], 60);
  EXPECT_EQ(Ptick[2], 3);
  // Twice the Time_res of 10.
  EXPECT_EQ(TickDuration[0], 20);
  EXPECT_EQ(Dirty[wTimeBase], 1);
  // Zero beats is no clock.
  Type(wTimeBase, kTickSecondsField, "0");
  EXPECT_EQ(GetTimeBase(), OK);
  // Pclock 0 stands for no clock, and GetTimeBase rewrites both fields to show it.
  EXPECT_EQ(Pclock, 0.);
  EXPECT_EQ(Field(wTimeBase, kTickBeatsField), "[no clock]");
  EXPECT_EQ(Field(wTimeBase, kTickSecondsField), "1");
}

TEST_F(TimeBaseDialog, AShorterCycleSwitchesItsLastBoxesOffAndADurationIsKeptInRange) {
  TickCycle[0] = 8;
  // The eight cells are switched on and shown first, so that boxes 4 to 7 really have something to
  // lose when the cycle drops to 4.
  for (int j = 0; j < 8; ++j) ThisTick[0][j] = 1;
  SetTickParameters(1, MAXTICKBEATS);
  SetTickParameters(0, MAXTICKBEATS);
  Type(wTimeBase, TickCycleItem(0), "4");
  Type(wTimeBase, TickDurationItem(0), "5");
  responder.ExpectAlert("Tick duration must be in range 20 .. 978ms.\r(See time resolution)\rCan't accept ‘5’");
  // A duration out of range doesn't fail the call: it is replaced by the nearest bound, here 20,
  // which is twice the time resolution.
  EXPECT_EQ(GetTickParameters(), OK);
  EXPECT_EQ(TickCycle[0], 4);
  for (int j = 4; j < 8; ++j) EXPECT_EQ(Box(wTimeBase, TickCellItem(0, j)), 0) << j;
  EXPECT_EQ(Box(wTimeBase, TickCellItem(0, 3)), 1);
  EXPECT_EQ(TickDuration[0], 20);
  EXPECT_EQ(Field(wTimeBase, TickDurationItem(0)), "20");
  // One above the tick period gets the upper bound.
  Type(wTimeBase, TickDurationItem(0), "2000");
  responder.ExpectAlert("Tick duration must be in range 20 .. 978ms.\r(See time resolution)\rCan't accept ‘2000’");
  EXPECT_EQ(GetTickParameters(), OK);
  EXPECT_EQ(TickDuration[0], 978);
}

TEST_F(TimeBaseDialog, ANewTimeBaseHasThreeOneBeatCyclesOnlyTheFirstOn) {
  Dirty[wTimeBase] = 0;
  EXPECT_EQ(Click(wTimeBase, 175), OK);
  for (int c = 0; c < NTICKCYCLES; ++c) {
    EXPECT_EQ(TickCycle[c], 1);
    EXPECT_EQ(Ptick[c], 1);
    EXPECT_EQ(Qtick[c], 1);
    // Counts over the whole row, not just the one beat of the cycle, so a cell left on beyond the
    // cycle would show up.
    EXPECT_EQ(std::count_if(std::begin(ThisTick[c]), std::end(ThisTick[c]), [](int32_t v) { return v != 0; }),
              c == 0 ? 1 : 0);
  }
  EXPECT_EQ(ThisTick[0][0], 1);
  EXPECT_EQ(Box(wTimeBase, TickCellItem(0, 0)), 1);
  EXPECT_EQ(TimeBaseComment, "[Comment on time base]");
}

TEST_F(TimeBaseDialog, OpeningACellCommitsTheCellShownBefore) {
  // With the option key a click opens the cell in the Tick settings dialog, and iTick and jTick
  // record which cell is being edited.
  EXPECT_EQ(Click(wTimeBase, TickCellItem(0, 2), plat::optionKey), OK);
  EXPECT_EQ(iTick, 0);
  EXPECT_EQ(jTick, 2);
  EXPECT_EQ(Click(wTickSettings, 3), OK);   // on
  EXPECT_EQ(Click(wTickSettings, 6), OK);   // its own values
  Type(wTickSettings, 9, "127");
  Type(wTickSettings, 7, "16");
  Type(wTickSettings, 8, "127");
  // Nothing has confirmed the values typed so far; opening another cell is what stores them in
  // cell (0, 2).
  EXPECT_EQ(Click(wTimeBase, TickCellItem(1, 0), plat::optionKey), OK);
  // A cell packs its values into one number: bit 0 is the on switch, and above it come one 7-bit
  // value, the channel less 1 times 128, and the other 7-bit value times 16384. With 127, channel
  // 16 and 127 this gives 1 + 2 * 2082815 = 4165631.
  EXPECT_EQ(ThisTick[0][2], 1 + 2 * (127 + 128 * 15 + 16384 * 127));
  // That is the largest packed value, and it stays below 4194304, so it takes 22 bits.
  EXPECT_LT(ThisTick[0][2], 1 << 22);
  EXPECT_EQ(iTick, 1);
  EXPECT_EQ(jTick, 0);
  // A channel out of range is refused and marked.
  EXPECT_EQ(Click(wTickSettings, 6), OK);
  Type(wTickSettings, 7, "17");
  responder.ExpectAlert("Channel range is 1..16\rCan't accept 17");
  EXPECT_EQ(Click(wTickSettings, 1), OK);
  EXPECT_EQ(Field(wTickSettings, 7), "[?]");
  // After the refusal the same cell stays open for correction, although the click itself returned
  // OK.
  EXPECT_EQ(iTick, 1);
}

TEST_F(TimeBaseDialog, AClickBeyondTheCycleOffersToLengthenIt) {
  // Cells count from 0 and beats from 1, so cell 5 asks for 6 beats.
  responder.ExpectQuestion("Increase tick cycle to 6 beats", 1);   // Yes, the default
  EXPECT_EQ(Click(wTimeBase, TickCellItem(0, 5)), OK);
  EXPECT_EQ(TickCycle[0], 6);
  EXPECT_EQ(ThisTick[0][5] & 1, 1);
  responder.ExpectQuestion("Increase tick cycle to 8 beats", 2);   // No
  EXPECT_EQ(Click(wTimeBase, TickCellItem(0, 7)), OK);
  EXPECT_EQ(TickCycle[0], 6);
  // Answering No leaves both the length and the clicked cell as they were.
  EXPECT_EQ(ThisTick[0][7], 0);
}

// Extends the dialog fixture with a MIDI driver running on the virtual back end and with the
// application's idle step, without which no ticks would be played during a capture.
class TickCapture : public TimeBaseDialog {
 protected:
  void SetUp() override {
    TimeBaseDialog::SetUp();
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    // The back end is chosen, emptied and given its destination before the driver starts, so that
    // the driver finds it.
    plat::vmidi::AddDestination("Synth");
    ASSERT_EQ(InitCoreMidiDriver(), 0);
    ASSERT_EQ(SetDriver(), 1);
    OutMIDI = 1;
    InitOn = 0;
    // The idle step of the application, which plays the ticks.
    Hooks.DoSystem = app::DoSystem;
  }
  void TearDown() override {
    // The hook is global, so it is put back for later tests. The client is disposed of before the
    // virtual back end is reset, and the base fixture is taken down last.
    Hooks.DoSystem = kHeadlessHooks.DoSystem;
    if (CMClient != 0) plat::MIDIClientDispose(CMClient);
    CMClient = 0;
    plat::vmidi::Reset();
    TimeBaseDialog::TearDown();
  }
};

TEST_F(TickCapture, OneCommonCycleIsCapturedWithItsLength) {
  // Three ticks in two beats over four cells, against one a beat over four: 8 beats.
  Ptick[0] = 3;
  // Four ticks at 3 in 2 beats last 8 / 3 beats, and the other cycle lasts 4 beats. Both first end
  // together after 8 beats, which is 8000 ms at one beat a second.
  Qtick[0] = 2;
  for (int j = 0; j < 4; ++j) ThisTick[0][j] = ThisTick[1][j] = 1;
  SetTickParameters(0, MAXTICKBEATS);
  responder.ExpectQuestion("Capture tick cycle as a MIDI stream and paste it later to a sound-object prototype", 1);
  responder.ExpectAlert("A cycle of 8000 ms has been captured and may be pasted to a sound-object prototype");
  EXPECT_EQ(CaptureTicks(), STOP);
  EXPECT_EQ(Stream.cycle, 8000);
  EXPECT_EQ(Stream.cyclic, 1);
  // Stops the test here if nothing was captured, since the records are indexed below.
  ASSERT_GT(Stream.imax, 1);
  // The closing record ends the cycle; the ticks of cycle 1 come every 666 ms from 0.
  EXPECT_EQ((*Stream.code)[Stream.imax - 1].byte, 248);
  EXPECT_EQ((*Stream.code)[Stream.imax - 1].time, 8000);
  EXPECT_EQ((*Stream.code)[0].time, 0);
  int notes = 0;
  // Each MIDI byte has a record of its own, so a note-on is 0x90, key, velocity in three records
  // in a row; the bound keeps i + 2 inside the stream. A velocity of 0 means note-off and isn't
  // counted.
  for (int32_t i = 0; i + 2 < Stream.imax; ++i)
    if ((*Stream.code)[i].byte == 0x90 && (*Stream.code)[i + 2].byte > 0) ++notes;
  // In 8 beats the first cycle plays 8 * 3 / 2 = 12 ticks and the second one 8.
  EXPECT_EQ(notes, 12 + 8);
  EXPECT_EQ(PlayTicks, 0);
}

}  // namespace
