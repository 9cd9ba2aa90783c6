// The commands of the Devices menu: the output switches, and the MIDI devices dialog
// driven by clicks in its lists.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/device_commands.h"
#include "app/event_loop.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/endpoint_lists.h"
#include "midi/midi_driver.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"
#include "platform/windows.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "tests/support/virtual_driver_test.h"

namespace {

class DeviceCommands : public VirtualDriverTest {
 protected:
  static int Choose(const char* item) { return DoCommand(wData, MenuChoiceOf(MR(item).c_str())); }
  // A click on a row of a list box, taken by the event loop as the user's.
  static void ClickRow(plat::ControlHandle box, int32_t row) {
    plat::ClickListRow(box, row);
    app::MainEvent();
  }
  static std::vector<plat::MIDIEndpointRef> Active(Hdl<plat::MIDIEndpointRef> a) {
    std::vector<plat::MIDIEndpointRef> out;
    for (int i = 0; a != nullptr && (*a)[i] != 0; ++i) out.push_back((*a)[i]);
    return out;
  }
  static std::vector<std::string> Selected(plat::ControlHandle box) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < box->rows.size(); ++i)
      out.push_back((plat::IsListRowSelected(box, static_cast<int32_t>(i)) ? "*" : "") + box->rows[i]);
    return out;
  }
};

TEST_F(DeviceCommands, TheMIDIDevicesDialogFollowsClicksAndTheBackEnd) {
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  const auto keys = plat::vmidi::AddSource("Keys", 5);
  const auto piano = plat::vmidi::AddDestination("Piano", 12);
  const auto synth = plat::vmidi::AddDestination("b synth", 77);
  ASSERT_EQ(InitCoreMidiDriver(), 0);
  ASSERT_EQ(mShowCMSettings(wData), OK);
  plat::ControlHandle inputs = (*CMInputListData)->box, outputs = (*CMOutputListData)->box;
  ASSERT_NE(inputs, nullptr);
  ASSERT_NE(outputs, nullptr);
  // At start-up the first row of each list is chosen.
  EXPECT_EQ(Selected(outputs), (std::vector<std::string>{"*Piano", "b synth"}));
  EXPECT_EQ(Selected(inputs), (std::vector<std::string>{"*Keys"}));
  ASSERT_TRUE(plat::vmidi::IsConnected(keys));

  // A click adds "b synth", another takes "Piano" away.
  ClickRow(outputs, 1);
  ClickRow(outputs, 0);
  EXPECT_EQ(Selected(outputs), (std::vector<std::string>{"Piano", "*b synth"}));
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{synth}));
  (void)piano;

  // Unplugged: listed offline, still chosen, played to no more.
  ASSERT_TRUE(plat::vmidi::RemoveEndpoint(synth));
  plat::DeliverMIDINotifications();
  EXPECT_EQ(Selected(outputs), (std::vector<std::string>{"Piano", "*b synth (offline)"}));
  EXPECT_TRUE(Active(CMActiveDestinations).empty());
  // Back under another name the back end gives it, with the same unique ID: found by
  // its ID, listed under the name it was chosen by, played to without a click.
  const auto renamed = plat::vmidi::AddDestination("Synth (USB)", 77);
  plat::DeliverMIDINotifications();
  EXPECT_EQ(Selected(outputs), (std::vector<std::string>{"Piano", "*b synth"}));
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{renamed}));

  // The input list: a click on the source's row disconnects it.
  ClickRow(inputs, 0);
  EXPECT_EQ(Selected(inputs), (std::vector<std::string>{"Keys"}));
  EXPECT_FALSE(plat::vmidi::IsConnected(keys));
  EXPECT_TRUE(Active(CMActiveSources).empty());
}

TEST_F(DeviceCommands, TheMIDIFileSwitchClosesTheOpenFileWhenItGoesOff) {
  ASSERT_EQ(WriteMIDIfile, 0);
  ASSERT_EQ(Choose("Write MIDI file"), OK);
  EXPECT_EQ(WriteMIDIfile, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  // The file is asked for when a performance begins; here the dialog makes it.
  plat::Reply r;
  r.item = 1;
  r.path = sandbox + "/work/out.mid";
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  ASSERT_EQ(MakeMIDIFile(nullptr), OK);
  Dirty[wSettings] = 0;
  ASSERT_EQ(Choose("Write MIDI file"), OK);
  EXPECT_EQ(WriteMIDIfile, 0);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(MIDIfileOpened, 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Closed MIDI file ‘out.mid’");
  EXPECT_EQ(std::filesystem::file_size(r.path), 14u + 8u + 25u);
}

TEST_F(DeviceCommands, TheCsoundScoreSwitch) {
  const int32_t choice = MenuChoiceOf("Write Csound score");
  ASSERT_EQ(choice, MenuChoiceOf("Devices/Write Csound score"));
  ASSERT_TRUE(HasCommand(choice));
  ASSERT_EQ(OutCsound, 0);
  Dirty[wSettings] = 0;
  // On: nothing is asked yet; the score is made when a performance begins.
  EXPECT_EQ(DoCommand(wData, choice), OK);
  EXPECT_EQ(OutCsound, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  EXPECT_EQ(CsScoreOpened, 0);
  // A performance made a score; switching off ends it under its name.
  plat::Reply r;
  r.path = sandbox + "/work/out.sco";
  responder.Expect(plat::PromptKind::SaveFile, "Save file as:", r);
  ASSERT_EQ(PrepareCsFile(), OK);
  EXPECT_EQ(DoCommand(wData, choice), OK);
  EXPECT_EQ(OutCsound, 0);
  EXPECT_EQ(CsScoreOpened, 0);
  std::ifstream in(sandbox + "/work/out.sco", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 17), "; Csound score\r\re");
  EXPECT_EQ(mCsound(wData), OK);
  EXPECT_EQ(OutCsound, 1);
}

TEST_F(DeviceCommands, TheRealTimeSwitchNeedsADriver) {
  // Without a driver, switching the output off is done, switching it on is refused
  // and says why.
  ASSERT_EQ(Choose("Real-time MIDI"), OK);
  EXPECT_EQ(OutMIDI, 0);
  TakeFailures();
  ASSERT_EQ(Choose("Real-time MIDI"), ABORT);
  EXPECT_EQ(OutMIDI, 0);
  EXPECT_EQ(TakeFailures(), std::vector<std::string>{"Real-time MIDI can't be switched on: no MIDI driver is running"});
  StartDriver();
  Dirty[wSettings] = 0;
  ASSERT_EQ(Choose("Devices/Real-time MIDI"), OK);
  EXPECT_EQ(OutMIDI, 1);
  EXPECT_EQ(Dirty[wSettings], 1);
  ASSERT_EQ(Choose("Real-time MIDI"), OK);
  EXPECT_EQ(OutMIDI, 0);
}

TEST_F(DeviceCommands, TheMIDIChecksNeedTheOutputOn) {
  OutMIDI = 0;
  responder.ExpectAlert("MIDI input is inactive (check the ‘Devices’ menu)");
  EXPECT_EQ(mMIDIinputcheck(wData), NO);
  responder.ExpectAlert("MIDI output is inactive (check the ‘Devices’ menu)");
  EXPECT_EQ(mMIDIoutputcheck(wData), NO);
  responder.ExpectAlert("MIDI output is inactive (check the ‘Devices’ menu)");
  EXPECT_EQ(mMIDIorchestra(wData), NO);
  EXPECT_FALSE(MIDIprogramPtr->visible);
}

TEST_F(DeviceCommands, TheMIDIChecks) {
  StartDriver();
  OutMIDI = 1;
  EXPECT_EQ(Choose("Check MIDI output"), OK);
  EXPECT_TRUE(SixteenPtr->visible);
  EXPECT_EQ(Choose("MIDI orchestra"), OK);
  EXPECT_TRUE(MIDIprogramPtr->visible);
  EXPECT_EQ(Nw, wMIDIorchestra);
  // The input check shows the devices and types the notes played into the Data window.
  TEH[wData]->SetText("C4 D4");
  SetSelect(0, 2, TEH[wData]);
  responder.ExpectAlert("Notes played on external MIDI device will be shown in the ‘Data’ window.");
  EXPECT_EQ(Choose("Check MIDI input"), OK);
  EXPECT_EQ(U8(WindowText(wInfo)), "CoreMIDI driver is being used");
  EXPECT_TRUE(CMSettings->visible);
  EXPECT_EQ(ReadKeyBoardOn, 1);
  EXPECT_EQ(Nw, wData);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[wData]);
  EXPECT_EQ(start, 2);   // the caret at the end of the selection
  EXPECT_EQ(end, 2);
}

TEST_F(DeviceCommands, TheSettingsWindowsOfTheDevices) {
  EXPECT_EQ(Choose("MIDI filter..."), OK);
  EXPECT_EQ(Nw, wMIDIfilter);
  EXPECT_EQ(Choose("Csound instruments"), OK);
  EXPECT_EQ(Nw, wCsoundInstruments);
  EXPECT_EQ(Choose("MIDI devices..."), OK);
  EXPECT_TRUE(CMSettings->visible);
  responder.ExpectAlert("The OMS driver is not available in this version of Quelmor.");
  Oms = 1;
  EXPECT_EQ(mOMS(wData), OK);
  EXPECT_EQ(Oms, 0);
}

}  // namespace
