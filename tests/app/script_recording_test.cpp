// Script recording: the lines the user's actions write at the end of the Script
// window while REC is on, and the start and end of recording.

#include <string>

#include "app/commands.h"
#include "app/event_loop.h"
#include "app/window_activation.h"
#include "core/engine_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/events.h"
#include "platform/files.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "tests/support/qm_test.h"

namespace {

// These tests switch recording on with InitWriteScript, perform an action through the event loop,
// a command or a direct call to a recorder, and compare the whole Script window with the expected
// lines. The fixture empties that window before each test, so the expected text holds nothing but
// what the test put there. Recorded lines are added at the end and accumulate within a test, which
// makes the order of the actions part of what is checked.
class ScriptRecording : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wScript]->SetText("");
  }
  static std::string Script() { return WindowLines(wScript); }
  static void Type(const std::string& keys) {
    // Keys are only queued here; the loop below must drain the queue before the caller looks at
    // any window.
    for (const char c : keys) plat::PostKey(c);
    while (plat::PendingEventCount() > 0) MainEvent();
  }
};

TEST_F(ScriptRecording, StartingTrimsTheScriptToOneReturnAfterItsLastText) {
  TEH[wScript]->SetText("Produce items\r\r  \r\t");
  InitWriteScript();
  EXPECT_EQ(ScriptRecOn, 1);
  EXPECT_EQ(Script(), "Produce items\n");
  EndWriteScript();
  EXPECT_EQ(ScriptRecOn, 0);
  // With nothing but blanks there is no last text, so not even the single return is kept.
  TEH[wScript]->SetText(" \r");
  InitWriteScript();
  EXPECT_EQ(Script(), "");
}

TEST_F(ScriptRecording, TypingIntoATextWindowIsOneTypeLineAfterTheWindowAndItsSelection) {
  TEH[wData]->SetText("xy");
  InitWriteScript();
  app::QMActivateWindow(-10, wData);
  TEH[wData]->SetSelection(2, 2);
  Type("ab");
  // The Type line has no return yet: it stays open so that further characters can join it.
  EXPECT_EQ(Script(), "Activate window \"Data\" \nSelection start 2 \nSelection end 2 \nType ab");
  Type("\r");
  EXPECT_EQ(Script(), "Activate window \"Data\" \nSelection start 2 \nSelection end 2 \nType ab\nType <return> \n");
  Type("\b");
  // The caret stood at 5 before the backspace: two characters of "xy", two typed, and the return.
  EXPECT_NE(Script().find("Selection end 5 \nBackspace 1 \n"), std::string::npos) << Script();
  EXPECT_EQ(WindowLines(wData), "xyab");   // the return typed, then taken back
  // Another instruction ends an open line.
  Type("c");
  AppendScript(62);   // Copy
  EXPECT_NE(Script().find("Type c\nCopy\n"), std::string::npos) << Script();
  // Typing into the Script window itself records nothing.
  app::QMActivateWindow(-10, wScript);
  // Taken after the activation, so the comparison sees only what the typing adds: the two
  // characters themselves.
  const std::string before = Script();
  Type("zz");
  EXPECT_EQ(Script(), before + "zz");
}

TEST_F(ScriptRecording, ControlPanelBoxesRecordTheirSwitchLines) {
  InitWriteScript();
  RecordButtonClick(24, 1);
  RecordButtonClick(24, 0);
  RecordButtonClick(0, 1);
  RecordButtonClick(5, 1);    // no instruction
  RecordButtonClick(99, 1);   // no such box
  EXPECT_EQ(Script(), "MIDI file output on\nMIDI file output off\nImprovize on\n");
}

TEST_F(ScriptRecording, MidiMessagesReceivedBecomeTheLinesThatSendThemAgain) {
  InitWriteScript();
  const struct {
    int status, data1, data2;
  } messages[] = {{0xC1, 4, 0},   {0xB2, 64, 127}, {0xB2, 64, 0},   {0xB0, 100, 7}, {0xB3, 122, 0}, {0xB3, 122, 127},
                  {0xB0, 124, 0}, {0xB0, 125, 0},  {0xB0, 127, 0},  {0xB0, 126, 2}, {0xB0, 123, 0}, {0xB0, 7, 90},
                  {0x90, 60, 64}};
  // Channels and programs are written counting from 1: 0xC1 with 4 gives channel 2 and program 5,
  // two lines from one message. The last three messages, controllers 123 and 7 and the note-on,
  // add no line.
  for (const auto& m : messages) RecordMIDIMessage(m.status, m.data1, m.data2);
  EXPECT_EQ(Script(),
            "MIDI channel 2 \nMIDI program 5 \nMIDI switch on 64 channel 3 \nMIDI switch off 64 channel 3 \n"
            "MIDI controller 100 value 7 channel 1 \nMIDI local control off channel 4 \n"
            "MIDI local control on channel 4 \nMIDI omni off channel 1 \nMIDI omni on channel 1 \n"
            "MIDI poly on channel 1 \nMIDI mono on 2 channels channel 1 \n");
}

TEST_F(ScriptRecording, AFileInAnotherFolderRecordsOnlyWhatChanged) {
  InitWriteScript();
  plat::FSSpec spec;
  spec.vRefNum = CurrentVref;
  spec.parID = CurrentDir + 7;
  RecordVrefInScript(spec);
  EXPECT_EQ(Script(), "Folder " + std::to_string(CurrentDir) + " \n");
  // The same folder again adds nothing, and the volume changed afterwards adds its own line
  // without repeating the folder.
  RecordVrefInScript(spec);
  spec.vRefNum = static_cast<int16_t>(CurrentVref + 1);
  RecordVrefInScript(spec);
  EXPECT_EQ(Script(), "Folder " + std::to_string(CurrentDir) + " \nVolume " + std::to_string(CurrentVref) + " \n");
}

TEST_F(ScriptRecording, AMenuChoiceIsRecordedOnceByItsTextUnlessItRecordsItself) {
  InitWriteScript();
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Show messages")), OK);
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Reset session time")), OK);
  EXPECT_EQ(Script(), "Show messages\nReset session time\n");
  EndWriteScript();
  // The command still succeeds once recording has ended, but the script stays as it was.
  EXPECT_EQ(DoCommand(wData, MenuChoiceOf("Show messages")), OK);
  EXPECT_EQ(Script(), "Show messages\nReset session time\n");
}

}  // namespace
