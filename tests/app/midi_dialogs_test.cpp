// Clicks in the MIDI dialogs, through the event loop as the user makes them: the MIDI
// filter's boxes and buttons, the MIDI orchestra, the General MIDI program dialog and
// the sixteen-channel dialog.

#include <string>
#include <vector>

#include "app/event_loop.h"
#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/string_lists.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/midi_output.h"
#include "midi/midi_programs.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/midi_virtual.h"
#include "platform/windows.h"
#include "tests/support/virtual_driver_test.h"

namespace {

// Shows the dialog and brings it to the front before the click. The result is that of a single
// MainEvent pass, so a test's OK or ABORT is the code that handling the click gave back through
// the event loop.
int Click(plat::DialogPtr d, int item) {
  plat::ShowWindow(d);
  plat::BringToFront(d);
  plat::ClickDialogItem(d, item);
  return app::MainEvent();
}
// For dialogs known by their window number: the window is first raised through the program's own
// ShowWindowInFront, then the click goes the same way as for a dialog pointer.
int Click(int w, int item) {
  ShowWindowInFront(w);
  return Click(gpDialogs[w], item);
}
int Value(int w, int item) { return plat::GetControlValue(plat::DialogItemAt(gpDialogs[w], item)->control); }
// The lit state of a button: the tests compare it with kLitButton when lit and with 0 when not.
int Hilite(plat::DialogPtr d, int item) { return plat::DialogItemAt(d, item)->control->hilite; }

// The bits of the filter words.
constexpr uint32_t kNote = 0x3, kControl = 1u << 3, kSysEx = (1u << 7) | (1u << 12), kStart = (1u << 14) | (1u << 15);
// Bits 0 to 17 set, all eighteen flags; it is also the input word that a confirmed reset must
// give.
constexpr uint32_t kAll = 0x3FFFF;

class MidiFilterDialog : public QmTest {};

// Runs each row from its own starting words and checks the words, the boxes and the two filter
// functions against each other. In every row the pass word ends up within the input word:
// switching a pass box on brings its input along, and switching an input off takes its
// pass-through away.
TEST_F(MidiFilterDialog, EachBoxSetsItsFlagsAndTheirPartners) {
  struct Case {
    const char* what;
    uint32_t in0, out0;         // the words before
    std::vector<int> clicks;
    uint32_t in, out;           // the words after
    bool warning;               // the NoteOn warning was shown
  };
  // In these rows a pass box is its input box plus 15: 3 and 18 for control, 7 and 22 for system
  // exclusive, 12 and 27 for the clock. In the clock row, click 12 first takes bit 13 out of the
  // input; click 27 then sets it in the pass word and puts it back in the input, so the input ends
  // at kAll.
  const Case cases[] = {
      {"NoteOn input off: NoteOff too, and their pass-through", kAll, kNote, {1}, kAll & ~kNote, 0, true},
      {"NoteOn input on again", kAll & ~kNote, 0, {1}, kAll, 0, false},
      {"control pass-through on switches control input on", kAll & ~kControl, 0, {18}, kAll, kControl, false},
      {"control pass-through off leaves the input on", kAll, kControl, {18}, kAll, 0, false},
      {"control input off switches its pass-through off", kAll, kControl | kNote, {3}, kAll & ~kControl, kNote, false},
      {"system exclusive input moves with its end", kAll, 0, {7}, kAll & ~kSysEx, 0, false},
      {"system exclusive pass-through moves with its end", 0, 0, {22}, kSysEx, kSysEx, false},
      {"start moves with continue", kAll, 0, {13}, kAll & ~kStart, 0, false},
      {"start pass-through", kAll, 0, {28}, kAll, kStart, false},
      {"the clock box is bit 13", kAll, 0, {12, 27}, kAll, 1u << 13, false},
      {"receive all", 0, kControl, {49}, kAll, kControl, false},
      {"receive none, pass none", kAll, kAll, {50}, 0, 0, false},
      {"receive all, pass all", 0, 0, {51}, kAll, kAll, false},
      {"pass none", kAll, kAll, {52}, kAll, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both words must be stored before the two Get calls below: these take no arguments, so they
    // can only find the row's values in the globals.
    MIDIinputFilter = static_cast<MIDIFilterWord>(c.in0);
    MIDIoutputFilter = static_cast<MIDIFilterWord>(c.out0);
    GetInputFilterWord();
    GetOutputFilterWord();
    // Cleared for each row, so that the 1 expected below comes from this row's clicks and not from
    // the row before.
    Dirty[wSettings] = 0;
    // Only the NoteOn box warns. The "receive none" button also ends with NoteOn off, yet its row
    // expects no alert, and one shown there would be unexpected.
    if (c.warning)
      responder.ExpectAlert("You disabled the reception of NoteOn's. Most MIDI data received by QM2 is now meaningless");
    for (const int item : c.clicks) EXPECT_EQ(Click(wMIDIfilter, item), OK);
    EXPECT_EQ(static_cast<uint32_t>(MIDIinputFilter), c.in);
    EXPECT_EQ(static_cast<uint32_t>(MIDIoutputFilter), c.out);
    EXPECT_EQ(Dirty[wSettings], 1);
    // The boxes show the flags: NoteOn, control change, clock, in and pass.
    EXPECT_EQ(Value(wMIDIfilter, 1), (c.in & kNote) ? 1 : 0);
    EXPECT_EQ(Value(wMIDIfilter, 18), (c.out & kControl) ? 1 : 0);
    EXPECT_EQ(Value(wMIDIfilter, 27), (c.out & (1u << 13)) ? 1 : 0);
    EXPECT_EQ(AcceptEvent(0x90), (c.in & kNote) ? 1 : 0);
    // 0xB3 is a control change on channel 4: the filter has to go by the kind of message and not
    // by its channel.
    EXPECT_EQ(PassEvent(0xB3), (c.out & kControl) ? 1 : 0);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(responder.Problems().empty()) << responder.Problems().front();
  }
}

TEST_F(MidiFilterDialog, ResetAsksFirst) {
  // Starting from empty words makes the two answers distinguishable: No leaves the input at 0, Yes
  // fills it with kAll.
  MIDIinputFilter = 0;
  MIDIoutputFilter = 0;
  GetInputFilterWord();
  GetOutputFilterWord();
  responder.ExpectQuestion("Reset filter to startup settings", 1);   // No, the default
  EXPECT_EQ(Click(wMIDIfilter, 48), OK);
  EXPECT_EQ(MIDIinputFilter, 0);
  responder.ExpectQuestion("Reset filter to startup settings", 2);   // Yes
  EXPECT_EQ(Click(wMIDIfilter, 48), OK);
  EXPECT_EQ(static_cast<uint32_t>(MIDIinputFilter), kAll);
  EXPECT_EQ(MIDIoutputFilter, 0);
}

class MidiProgramDialogs : public VirtualDriverTest {
 protected:
  // The destination is added before the driver is initialised, and the list of sent messages is
  // emptied last, so a test sees only what its own clicks send.
  void SetUp() override {
    VirtualDriverTest::SetUp();
    StartDriver();
    plat::vmidi::AddDestination("Synth", 7);
    ASSERT_EQ(InitCoreMidiDriver(), 0);
    OutMIDI = 1;
    plat::vmidi::ClearSent();
  }
  // The messages sent, as bytes, the notes left out when notes is false.
  static std::vector<std::vector<uint8_t>> Sent(bool notes) {
    std::vector<std::vector<uint8_t>> out;
    // With notes false only program changes stay: the mask drops the channel, so 0xC0 and 0xC9
    // both pass, while any other message is left out, not just notes.
    for (const auto& m : plat::vmidi::Sent())
      if (notes || (m.bytes[0] & 0xF0) == 0xC0) out.push_back(m.bytes);
    return out;
  }
  static std::string Text(plat::DialogPtr d, int item) { return U8(plat::GetDialogItemText(d, item)); }
};

// Programs count from 1 to 128. Both neighbours, 0 and 129, give a null name, and ProgramText puts
// a placeholder where there is no name.
TEST_F(MidiProgramDialogs, TheGeneralMIDINamesAreLoaded) {
  EXPECT_EQ(MaxGeneralMIDIpatch, 128);
  EXPECT_STREQ(GeneralMIDIpatchName(1), "Acoustic Grand Piano");
  EXPECT_STREQ(GeneralMIDIpatchName(41), "Violin");
  EXPECT_STREQ(GeneralMIDIpatchName(128), "Gunshot");
  EXPECT_EQ(GeneralMIDIpatchName(0), nullptr);
  EXPECT_EQ(GeneralMIDIpatchName(129), nullptr);
  EXPECT_EQ(ProgramText(57), "[57] Trumpet");
  EXPECT_EQ(ProgramText(0), "[unknown instrument]");
}

TEST_F(MidiProgramDialogs, AProgramChosenTwicePlaysTheTestMelody) {
  EXPECT_EQ(Click(MIDIprogramPtr, 41), OK);
  // The dialog counts programs from 1 and the MIDI byte from 0: button 41 sends 40, and status
  // 0xC0 is channel 1.
  EXPECT_EQ(Sent(true), (std::vector<std::vector<uint8_t>>{{0xC0, 40}}));
  EXPECT_EQ(CurrentMIDIprogram[1], 41);
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramNameField), "[41] Violin");
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], 1)), "[41] Violin");
  EXPECT_EQ(Hilite(MIDIprogramPtr, 41), kLitButton);
  EXPECT_EQ(Dirty[wMIDIorchestra], 1);
  EXPECT_EQ(U8(WindowText(wMessage)), "Click again this button to hear a sound sample…");
  // The same button again: the program change again, then the test melody's note.
  plat::vmidi::ClearSent();
  responder.ExpectAlert("Playing test on MIDI channel 1…");
  EXPECT_EQ(Click(MIDIprogramPtr, 41), OK);
  const auto sent = Sent(true);
  // An ASSERT, because front() below needs a message; three is the program change plus the note's
  // on and off.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent.front(), (std::vector<uint8_t>{0xC0, 40}));
  int notes = 0;
  // Both ends of the note are counted under status 0x90, so a single note gives 2.
  for (const auto& m : sent) notes += (m[0] == 0x90) ? 1 : 0;
  EXPECT_EQ(notes, 2);   // one note, on and off: nobody clicks to hear more
  // Another program unlights the first one's button.
  EXPECT_EQ(Click(MIDIprogramPtr, 1), OK);
  EXPECT_EQ(Hilite(MIDIprogramPtr, 41), 0);
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramNameField), "[1] Acoustic Grand Piano");
}

TEST_F(MidiProgramDialogs, AProgramChangePerformedIsShown) {
  // Sets up program 41 as current and lit, so that the change to 57 has a button to unlight.
  CurrentMIDIprogram[1] = 41;
  HiliteProgramButton(41, kLitButton);
  const MIDIEvent trumpet{0, kTwoByteEvent, 0xC0, 0, 56};
  RegisterProgramChange(&trumpet);
  EXPECT_EQ(CurrentMIDIprogram[1], 57);
  EXPECT_EQ(Hilite(MIDIprogramPtr, 41), 0);
  EXPECT_EQ(Hilite(MIDIprogramPtr, 57), kLitButton);
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramNameField), "[57] Trumpet");
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], 1)), "[57] Trumpet");
  // Another channel than the dialog's: its orchestra line only. A byte above 127 is no program.
  const MIDIEvent organ{0, kTwoByteEvent, 0xC4, 0, 19}, wrong{0, kTwoByteEvent, 0xC4, 0, 200};
  RegisterProgramChange(&organ);
  // Sent after the organ on the same channel 5: had byte 200 been accepted, it would have replaced
  // the 20 that byte 19 gave.
  RegisterProgramChange(&wrong);
  EXPECT_EQ(CurrentMIDIprogram[5], 20);
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], 5)), "[20] Church Organ");
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramNameField), "[57] Trumpet");
}

TEST_F(MidiProgramDialogs, TheChannelFieldIsReadFirst) {
  // Filling the field does not change the channel by itself; the click on a program reads it.
  // Channel 10 gives status 0xC9, that is 0xC0 + 9, and program 26 gives byte 25.
  SetField(MIDIprogramPtr, -1, kProgramChannelField, "10");
  EXPECT_EQ(Click(MIDIprogramPtr, 26), OK);
  EXPECT_EQ(TestMIDIChannel, 10);
  EXPECT_EQ(Sent(false), (std::vector<std::vector<uint8_t>>{{0xC9, 25}}));
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], 10)), "[26] Acoustic Guitar (steel)");
  // A channel out of range is refused; the program goes to the channel in force.
  plat::vmidi::ClearSent();
  SetField(MIDIprogramPtr, -1, kProgramChannelField, "17");
  responder.ExpectAlert("MIDI channel range is 1..16. Can't accept 17");
  EXPECT_EQ(Click(MIDIprogramPtr, 27), OK);
  EXPECT_EQ(TestMIDIChannel, 10);
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramChannelField), "[?]");
  // Still 0xC9: the refused 17 left channel 10 in force, and program 27 was sent there as byte 26.
  EXPECT_EQ(Sent(false), (std::vector<std::vector<uint8_t>>{{0xC9, 26}}));
  EXPECT_EQ(TakeFailures(), (std::vector<std::string>{"MIDI channel range is 1..16. Can't accept 17"}));
}

TEST_F(MidiProgramDialogs, TheOtherButtonsOfTheProgramDialog) {
  EXPECT_EQ(Click(MIDIprogramPtr, 135), OK);
  const std::string list = U8(WindowText(wNotice));
  EXPECT_EQ(list.substr(0, 64), "List of all instruments (General MIDI)\r[1] Acoustic Grand Piano\r");
  EXPECT_NE(list.find("\r[128] Gunshot\r"), std::string::npos);
  EXPECT_EQ(Click(MIDIprogramPtr, 136), OK);
  EXPECT_EQ(Nw, wMIDIorchestra);
  responder.ExpectAlert("If you run an old version of QuickTime, some instruments may not yet be implemented");
  EXPECT_EQ(Click(MIDIprogramPtr, 137), OK);
  // Without MIDI output, the test can't start, and says so.
  OutMIDI = 0;
  responder.ExpectAlert("MIDI output is off,  Check the Drivers menu.");
  // The refusal is not swallowed on the way: ABORT comes back through the event loop.
  EXPECT_EQ(Click(MIDIprogramPtr, 131), ABORT);
}

TEST_F(MidiProgramDialogs, TheSixteenChannelsChooseTheTestChannel) {
  CurrentMIDIprogram[3] = 57;
  TestMIDIChannel = 1;
  CurrentMIDIprogram[1] = 41;
  HiliteProgramButton(41, kLitButton);
  responder.ExpectAlert("Playing test on MIDI channel 3…");
  // Item 1 is Close, so a channel's button is its number plus one: item 4 is channel 3, whose
  // notes have status 0x92.
  EXPECT_EQ(Click(SixteenPtr, 4), OK);   // channel 3
  EXPECT_EQ(TestMIDIChannel, 3);
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramChannelField), "3");
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramNameField), "[57] Trumpet");
  EXPECT_EQ(Hilite(MIDIprogramPtr, 41), 0);
  EXPECT_EQ(Hilite(MIDIprogramPtr, 57), kLitButton);
  EXPECT_EQ(Hilite(SixteenPtr, 4), kLitButton);
  int notes = 0;
  for (const auto& m : Sent(true)) notes += (m[0] == 0x92) ? 1 : 0;
  EXPECT_EQ(notes, 2);
  // A channel without a program shows no name.
  responder.ExpectAlert("Playing test on MIDI channel 5…");
  EXPECT_EQ(Click(SixteenPtr, 6), OK);
  // The field is left empty here, unlike the orchestra window, which shows "[unknown instrument]"
  // for a cleared channel.
  EXPECT_EQ(Text(MIDIprogramPtr, kProgramNameField), "");
  EXPECT_EQ(Hilite(SixteenPtr, 4), 0);
  // Programs... shows the program dialog; Close hides both.
  plat::HideWindow(MIDIprogramPtr);
  // Click raises only the sixteen-channel dialog, so the program dialog, hidden just before, can
  // be visible again only through button 19.
  EXPECT_EQ(Click(SixteenPtr, 19), OK);
  EXPECT_TRUE(MIDIprogramPtr->visible);
  EXPECT_EQ(Click(SixteenPtr, 1), OK);
  EXPECT_FALSE(MIDIprogramPtr->visible);
  EXPECT_FALSE(SixteenPtr->visible);
}

TEST_F(MidiProgramDialogs, ClearAllInstruments) {
  CurrentMIDIprogram[2] = 5;
  // With a null dialog the second argument is the window number; the calls that pass a dialog
  // pointer put -1 there. The text matches the program set above, so the window and the table
  // agree before the clearing.
  SetField(nullptr, wMIDIorchestra, 2, "[5] Electric Piano 1");
  responder.ExpectQuestion("Clear all instruments", 1);   // No, the default
  EXPECT_EQ(Click(wMIDIorchestra, 19), OK);
  EXPECT_EQ(CurrentMIDIprogram[2], 5);
  responder.ExpectQuestion("Clear all instruments", 2);   // Yes
  EXPECT_EQ(Click(wMIDIorchestra, 19), OK);
  // Clearing stores 0, which is no program, and the field then shows the same placeholder as
  // ProgramText(0).
  EXPECT_EQ(CurrentMIDIprogram[2], 0);
  EXPECT_EQ(U8(plat::GetDialogItemText(gpDialogs[wMIDIorchestra], 2)), "[unknown instrument]");
  EXPECT_EQ(NewOrchestra, 1);
}

}  // namespace
