// The interaction document compiled and printed, and the listener steering what
// received MIDI binds: keys, controllers, running status, the tempo keys.

#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/interaction_tables.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/metronome_settings.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "core/window_table.h"
#include "grammar/k_parameters.h"
#include "grammar/performance_controls.h"
#include "midi/control_capture.h"
#include "midi/input_queue.h"
#include "midi/interaction.h"
#include "midi/midi_listener.h"
#include "midi/midi_output.h"
#include "midi/note_names.h"
#include "scripts/recording.h"
#include "timing/play_road.h"
#include "tests/timing/performance_fixture.h"

namespace {

class Interaction : public PerformanceTest {
 protected:
  bool WithKeyboard() const override { return true; }
  void Play(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::vmidi::InjectInput(keyboard_, bytes, 0));
    plat::vmidi::WaitForInput();
  }
  ReturnCode Compile(const std::string& text) {
    TEH[wInteraction]->SetText(MR(text));
    TEH[wTrace]->SetText("");
    return CompileInteraction();
  }
  std::string Printed() {
    PrintInteraction(wInteraction);
    return U8(WindowText(wInteraction));
  }
};

constexpr const char* kDocument =
    "QM2 script\r"
    "English note convention\r"
    "IN Start play C4 channel 2\r"
    "IN Repeat v times D4 channel 2\r"
    "IN Quit C5 channel 1\r"
    "IN Tempo controller 21 channel 3 range 6.000000\r"
    "IN Adjust tempo 60 / 1 key C2 to 120 / 1 key C3 channel 4\r"
    "IN Synchro tag W3  E4 channel 1\r"
    "IN Parameter controller K1 20 channel 1\r"
    "IN Parameter key K2  F4 channel 5\r"
    "IN Script on key G4 channel 1 run Beep\r";

TEST_F(Interaction, ADocumentPrintsAndCompilesBackIdentical) {
  ASSERT_EQ(Compile(kDocument), OK) << U8(WindowText(wTrace));
  const std::string printed = Printed();
  EXPECT_EQ(printed, kDocument);
  EXPECT_EQ(PlayKey, 60);
  EXPECT_EQ(PlayChan, 2);
  EXPECT_EQ(WaitKey[3], 64);
  EXPECT_EQ(ParamControl[1], 20);
  EXPECT_EQ(Jinscript, 1);
  // Compiled again from its printed text: the same bindings, printed the same.
  ASSERT_EQ(Compile(printed), OK);
  EXPECT_EQ(Printed(), printed);
  // In French the same bindings print with the French names, and read back so.
  NoteConvention = FRENCH;
  const std::string french = Printed();
  EXPECT_NE(french.find("IN Start play do3 channel 2\r"), std::string::npos) << french;
  NoteConvention = ENGLISH;
  ASSERT_EQ(Compile(french), OK);
  EXPECT_EQ(PlayKey, 60);
  EXPECT_EQ(Printed(), printed);
  // Compiled by a task that a script runs, the document binds all the same.
  ScriptExecOn = 1;
  ASSERT_EQ(Compile("IN Start play D4 channel 3\r"), OK);
  ScriptExecOn = 0;
  EXPECT_EQ(PlayKey, 62);
  EXPECT_EQ(PlayChan, 3);
  // A binding the document does not name is unassigned after a compilation.
  ASSERT_EQ(Compile("IN Quit C5 channel 1\r"), OK);
  EXPECT_EQ(PlayChan, -1);
  EXPECT_EQ(WaitChan[3], -1);
}

TEST_F(Interaction, RefusalsNameTheirLineAndLeaveTheBindingsInForce) {
  ASSERT_EQ(Compile("IN Start play C4 channel 2\r"), OK);
  struct Case {
    const char* document;
    const char* trace;
  } cases[] = {
      {"IN Start play C4 channel 2\rProduce items\r",
       "\rAn interaction document holds only bindings and note conventions. Line 2 is refused: Produce items\r"
       "\rStopped compiling interaction.\r"},
      {"IN Start play C4 channel 2\rIN Start play D4 channel 2\r",
       "‘Start play’ is already controlled by C4 channel 2\r>>> Script aborted on: IN Start play D4 channel 2\r"
       "\rStopped compiling interaction.\r"},
      {"IN Quit C4 channel 1\rIN Start play C4 channel 1\r",
       "Key ‘C4 channel 1’ is already used.\r>>> Script aborted on: IN Start play C4 channel 1\r"
       "\rStopped compiling interaction.\r"},
      {"IN Synchro tag W65 C4 channel 1\r",
       "\rSynchro tag ‘Wx’ out of range: 0 < x < 65\r>>> Script aborted on: IN Synchro tag W65 C4 channel 1\r"
       "\rStopped compiling interaction.\r"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Compile(c.document), OK) << c.document;
    EXPECT_EQ(U8(WindowText(wTrace)), c.trace) << c.document;
    EXPECT_EQ(CompiledIn, 0);
    // The bindings of the last good compilation stay.
    EXPECT_EQ(PlayKey, 60) << c.document;
    EXPECT_EQ(PlayChan, 2) << c.document;
    EXPECT_EQ(QuitChan, -1) << c.document;
  }
}

TEST_F(Interaction, TheListenerSteersWhatItsBindingsName) {
  ASSERT_EQ(Compile(kDocument), OK);
  Interactive = 1;
  // A NoteOn, then a second in running status: two calls, two messages.
  Play({0x91, 62, 5, 62, 0});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Nplay, 5);
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);   // velocity 0: nothing
  EXPECT_EQ(Nplay, 5);
  Play({0x90, 62, 3});                  // the key on another channel: nothing
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Nplay, 5);
  Play({0x91, 62, 7, 62, 9});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Nplay, 7);
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Nplay, 9);
  // Velocity 0 triggers nothing; the start-play key answers QUICK.
  Play({0x91, 60, 0});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  Play({0x91, 60, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), QUICK);
  EXPECT_EQ(SynchroSignal, 1);
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);   // nothing left
  EXPECT_TRUE(QueueEmpty);
  // A controller sets its K parameter; a key its parameter by velocity.
  Play({0xB0, 20, 99});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(ParamValue[1], 99);
  Play({0x94, 65, 33});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(ParamValue[2], 33);
  // A burst of the tempo controller is taken in one call: its last value counts.
  PedalOrigin = -1;
  Play({0xB2, 21, 10, 21, 20, 21, 30, 0x91, 62, 4});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(PedalOrigin, 30);
  EXPECT_EQ(Nplay, 4);   // the NoteOn after the burst is heard in the same call
  // The pedal moved from there changes the tempo, which the Metronom dialog shows in front.
  const double tempo = Qclock / Pclock;
  Play({0xB2, 21, 94});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_GT(Qclock / Pclock, tempo);
  EXPECT_EQ(plat::FrontWindow(), Window[wMetronom]);
  // The quit key aborts.
  Play({0x90, 72, 1});
  EXPECT_EQ(ListenMIDI(0, 0, 0), ABORT);
  // Without the Interactive switch nothing is bound.
  Interactive = 0;
  Play({0x91, 60, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  // A message cut short is dropped; its lone data byte is dropped after it.
  Interactive = 1;
  RunningStatus = 0;
  Play({0x91, 60});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  Play({64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(RunningStatus, 0);
}

TEST_F(Interaction, TheMuteKeysSilenceTheNewNotes) {
  ASSERT_EQ(Compile("IN Mute ON C4 channel 1\rIN Mute OFF D4 channel 1\r"), OK);
  Interactive = 1;
  Play({0x90, 60, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Mute, 1);
  int last = 0;
  MIDIEvent on{0, kThreeByteEvent, 0x90, 67, 80}, off{0, kThreeByteEvent, 0x90, 67, 0};
  ClearLog();
  EXPECT_EQ(SendToDriver(0, 0, &last, &on), OK);
  EXPECT_EQ(SendToDriver(0, 0, &last, &off), OK);
  EXPECT_EQ(Log(), (std::vector<std::string>{"0: 90 43 00"}));
  Play({0x90, 62, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(Mute, 0);
  Mute = 0;
}

TEST_F(Interaction, TempoKeysOfOneKeyDoNotDivideByZero) {
  ASSERT_EQ(Compile("IN Adjust tempo 60 / 1 key C4 to 120 / 1 key D4 channel 1\r"), OK);
  Interactive = 1;
  Play({0x90, 61, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_DOUBLE_EQ(Qclock / Pclock, 90.);
  EXPECT_EQ(plat::FrontWindow(), Window[wMetronom]);   // the tempo is shown where it is set
  // One key for both ends, as a numeric document may give: the lower end's tempo.
  MaxTclockKey = MinTclockKey;
  Play({0x90, 60, 64});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_DOUBLE_EQ(Qclock / Pclock, 60.);
}

TEST_F(Interaction, TheListenerRecordsTheMessagesAScriptCanSendAgain) {
  TEH[wScript]->SetText("");
  InitWriteScript();
  // A program change, a switch, a controller, a mode message; a NoteOn and a
  // modulation wheel move have no instruction.
  Play({0xC1, 4, 0xB2, 64, 127, 0xB0, 100, 7, 0xB3, 122, 0, 0x90, 60, 64, 0xB0, 1, 5});
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EndWriteScript();
  EXPECT_EQ(WindowLines(wScript),
            "MIDI channel 2 \nMIDI program 5 \nMIDI switch on 64 channel 3 \nMIDI controller 100 value 7 channel 1 \n"
            "MIDI local control off channel 4 \n");
}

TEST_F(Interaction, ACapturedControlArgumentTakesItsValueFromWhatIsPlayed) {
  TEH[wData]->SetText(MR("_vel(64)"));
  SetSelect(5, 5, TEH[wData]);
  LastEditWindow = wData;
  ASSERT_EQ(SelectControlArgument(wData, "_vel("), OK);
  // A NoteOn of velocity 0 gives nothing; the next one its velocity, and again.
  Play({0x90, 60, 0, 0x90, 62, 99, 0x90, 64, 17});
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(U8(WindowText(wData)), "_vel(17)");
  // The channel pressure's value, from its two-byte message.
  TEH[wData]->SetText(MR("_press(0)"));
  SetSelect(7, 7, TEH[wData]);
  ASSERT_EQ(SelectControlArgument(wData, "_press("), OK);
  Play({0xD2, 77});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(U8(WindowText(wData)), "_press(77)");
  Jcontrol = -1;
}

// While notes are typed from the keyboard, the "(" typed after a control's name arms
// the capture of its argument, which the listener then fills from what is played.
TEST_F(Interaction, AParenthesisTypedAfterAControlTakesItsArgumentFromMIDI) {
  OutMIDI = 1;
  ReadKeyBoardOn = 1;
  const auto typeInto = [](int w, const std::string& text, int32_t caret, char key) {
    TEH[w]->SetText(MR(text));
    QMActivateWindow(-10, w);
    SetSelect(caret, caret, TEH[w]);
    return TypeChar(key, 0);
  };
  // At the end of the text the value goes where the argument is typed.
  ASSERT_EQ(typeInto(wData, "C4 _vel", 7, '('), 1);
  EXPECT_EQ(Jcontrol, kCtrlVel);
  EXPECT_EQ(U8(WindowText(wMessage)), "Waiting for NoteOn message indicating velocity…");
  Play({0x90, 62, 99});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(U8(WindowText(wData)), "C4 _vel(99");
  // A key ends the capture, and typing from MIDI with it.
  plat::PostKey(')');
  while (plat::PendingEventCount() > 0) MainEvent();
  EXPECT_EQ(Jcontrol, -1);
  EXPECT_EQ(ReadKeyBoardOn, 0);
  EXPECT_EQ(U8(WindowText(wData)), "C4 _vel(99");
  ReadKeyBoardOn = 1;
  // A script that types on ends it too.
  ASSERT_EQ(typeInto(wData, "_mod", 4, '('), 1);
  EXPECT_EQ(Jcontrol, kCtrlMod);
  EXPECT_EQ(TypeChar('3', 0), 1);
  EXPECT_EQ(Jcontrol, -1);
  // Typed into an argument that a ")" closes, the old value is replaced.
  ASSERT_EQ(typeInto(wData, "_pitchrange(200) _pitchbend12) D4", 27, '('), 1);
  Play({0xE0, 0, 0});
  EXPECT_EQ(ListenMIDI(0, 0, 0), OK);
  EXPECT_EQ(U8(WindowText(wData)), "_pitchrange(200) _pitchbend(-200) D4");
  // A "(" after a control that MIDI gives no argument to, after no control, in the
  // Script window, or while notes are not typed from MIDI, arms nothing.
  const struct {
    int w;
    const char* text;
    int on;
  } none[] = {{wData, "_transpose", 1}, {wData, "C4", 1}, {wData, "vel", 1}, {wScript, "_vel", 1}, {wData, "_vel", 0}};
  for (const auto& c : none) {
    ReadKeyBoardOn = c.on;
    ASSERT_EQ(typeInto(c.w, c.text, static_cast<int32_t>(std::string(c.text).size()), '('), 1);
    EXPECT_EQ(Jcontrol, -1) << c.text;
  }
  ReadKeyBoardOn = 0;
}

}  // namespace
