// The MIDI driver settings document: the endpoints chosen, written with their unique
// IDs and names and read back onto the lists, absent ones kept offline; documents
// refused whole; the start-up document in the preferences folder.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/midi_driver_settings.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "midi/endpoint_lists.h"
#include "midi/endpoint_settings.h"
#include "platform/events.h"
#include "platform/files.h"
#include "tests/midi/midi_fixture.h"

namespace {

class DriverSettings : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    TakeFailures();
  }
  std::string At(const std::string& name) const { return sandbox + "/work/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  plat::FSSpec Spec(const std::string& name) const {
    plat::FSSpec s;
    plat::FSMakeFSSpec(plat::kVolume, plat::FolderID(sandbox + "/work"), name.c_str(), &s);
    return s;
  }
  // The rows of a list with their selection: "*" before a selected one.
  static std::vector<std::string> Rows(Hdl<EndpointList> list) {
    std::vector<std::string> out;
    char row[200];
    for (int32_t r = 0; GetListRowText(list, r, row, sizeof row) == 1; ++r)
      out.push_back(std::string((*(*list)->entries)[r].selected ? "*" : "") + row);
    return out;
  }
  static std::vector<plat::MIDIEndpointRef> Active(Hdl<plat::MIDIEndpointRef> a) {
    std::vector<plat::MIDIEndpointRef> out;
    for (int i = 0; a != nullptr && (*a)[i] != 0; ++i) out.push_back((*a)[i]);
    return out;
  }
  static void DeliverChange() {
    plat::Event e;
    plat::WaitNextEvent(plat::everyEvent, &e, 0);
  }
  // The document after its two header lines.
  static std::string Body(const std::string& doc) {
    const std::size_t second = doc.find('\r', doc.find('\r') + 1);
    return second == std::string::npos ? std::string() : doc.substr(second + 1);
  }
  static std::string Document(const std::string& body) {
    return "// Quelmor version QM2.9.8\r// File saved as 'x'. Date: now\r" + body;
  }
  static void Deselect() {
    MarkAllNotSelected(CMInputListData);
    MarkAllNotSelected(CMOutputListData);
    UpdateCMSettingsListBoxes(0);
  }
};

TEST_F(DriverSettings, TwoEndpointsComeBackByIDOrName) {
  const auto keys = plat::vmidi::AddSource("Keys", 5);
  const auto piano = plat::vmidi::AddDestination("Piano", 12);
  const auto synth = plat::vmidi::AddDestination("b synth", 77);
  StartDriver();
  (*(*CMOutputListData)->entries)[1].selected = 1;   // "b synth" besides the first row
  ASSERT_EQ(UpdateCMSettingsListBoxes(0), 1);
  ASSERT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{piano, synth}));

  // Saved from the dialog's Save button, under the name the save dialog gets.
  plat::Reply chosen;
  chosen.path = At("-md.t");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  EXPECT_EQ(DoCMSettingsEvent(CMSettings, 10), 5);
  const std::string doc = Slurp(At("-md.t"));
  EXPECT_EQ(doc.rfind("// Quelmor version QM2.9.8\r// File saved as '-md.t'. Date:", 0), 0u) << doc;
  EXPECT_EQ(Body(doc), "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r1\r5\rKeys\r65535\r2\r12\rPiano\r65535\r77\rb synth\r65535\r");
  EXPECT_EQ(FileName[wBuffer], std::string("-md.t"));

  // Nothing selected, then read back: the same endpoints, the sources connected again.
  Deselect();
  ASSERT_TRUE(Active(CMActiveDestinations).empty());
  FileName[wBuffer][0] = '\0';
  const plat::FSSpec spec = Spec("-md.t");
  EXPECT_EQ(LoadMidiDriverSettings(&spec), 1);
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "*b synth"}));
  EXPECT_EQ(Rows(CMInputListData), (std::vector<std::string>{"*Keys"}));
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{piano, synth}));
  EXPECT_EQ(Active(CMActiveSources), (std::vector<plat::MIDIEndpointRef>{keys}));
  EXPECT_TRUE(plat::vmidi::IsConnected(keys));
  EXPECT_EQ(FileName[wBuffer], std::string("-md.t"));

  // A document of another machine: "Piano" under another ID is found by name; an
  // endpoint that is not there is kept offline and selected, and is played to once
  // it shows up with its ID.
  Put("-md.u", Document("CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r2\r999\rPiano\r65535\r99\rOrgan\r65535\r"));
  const plat::FSSpec other = Spec("-md.u");
  EXPECT_EQ(LoadMidiDriverSettings(&other), 1);
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Organ (offline)", "*Piano", "b synth"}));
  EXPECT_EQ((*(*CMOutputListData)->entries)[0].endpoint, 0u);
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{piano}));
  EXPECT_EQ(Rows(CMInputListData), (std::vector<std::string>{"Keys"}));
  const auto organ = plat::vmidi::AddDestination("Organ", 99);
  DeliverChange();
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{organ, piano}));
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(DriverSettings, AnOfflineEndpointIsSavedAndReadBack) {
  plat::vmidi::AddDestination("Piano", 12);
  const auto synth = plat::vmidi::AddDestination("b synth", 77);
  StartDriver();
  (*(*CMOutputListData)->entries)[1].selected = 1;
  ASSERT_EQ(UpdateCMSettingsListBoxes(0), 1);
  ASSERT_TRUE(plat::vmidi::RemoveEndpoint(synth));
  DeliverChange();
  ASSERT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "*b synth (offline)"}));
  // Both chosen endpoints are written, the absent one too.
  plat::Reply chosen;
  chosen.path = At("-md.off");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  EXPECT_EQ(DoCMSettingsEvent(CMSettings, 10), 5);
  EXPECT_EQ(Body(Slurp(At("-md.off"))),
            "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r2\r12\rPiano\r65535\r77\rb synth\r65535\r");
  Deselect();
  ASSERT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"Piano", "b synth (offline)"}));
  const plat::FSSpec spec = Spec("-md.off");
  EXPECT_EQ(LoadMidiDriverSettings(&spec), 1);
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "*b synth (offline)"}));
  ASSERT_EQ(Active(CMActiveDestinations).size(), 1u);
  // Renamed by the back end, with its ID: online again, under the name it is known by.
  const auto renamed = plat::vmidi::AddDestination("Synth (USB)", 77);
  DeliverChange();
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "*b synth"}));
  EXPECT_EQ(Active(CMActiveDestinations).back(), renamed);
  EXPECT_TRUE(TakeFailures().empty());
}

TEST_F(DriverSettings, ADocumentThatDoesNotReadChangesNothing) {
  plat::vmidi::AddDestination("Piano", 12);
  plat::vmidi::AddDestination("b synth", 77);
  StartDriver();
  const std::vector<std::string> before = Rows(CMOutputListData);
  ASSERT_EQ(before, (std::vector<std::string>{"*Piano", "b synth"}));
  const std::string block = "2\r2\r0\r0\r0\r0\r0\r0\r0\r1\r77\rb synth\r65535\r";
  std::vector<std::string> bodies = {
      "CoreMIDI \r" + block,              // the name line must be exactly "CoreMIDI"
      "coremidi\r" + block,
      "CoreMIDI\r2\r3\r" + block.substr(4),   // a second number above 2
      "CoreMIDI\r0\r2\r" + block.substr(4),   // no block version
      "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r5\r77\rb synth\r65535\r",   // more endpoints than the file holds
      "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r99999999999\r77\rb synth\r65535\r",   // a count beyond 32 bits
      "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r-1\r77\rb synth\r65535\r",   // a negative count
      "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r1\rx\rb synth\r65535\r",   // an ID that is no number
      "CoreMIDI\r2\r2\r0\r0\r0\r0\r0\r0\r0\r1\r77\r" + std::string(128, 'n') + "\r65535\r",   // a name too long
  };
  // Cut at every line end of a whole document.
  const std::string whole = "CoreMIDI\r" + block;
  for (std::size_t at = 0; (at = whole.find('\r', at)) != std::string::npos; ++at)
    if (at + 1 < whole.size()) bodies.push_back(whole.substr(0, at));
  bodies.push_back("");
  for (const std::string& body : bodies) {
    Put("-md.bad", Document(body));
    const plat::FSSpec spec = Spec("-md.bad");
    responder.ExpectAlert("Error reading the file '-md.bad'.");
    EXPECT_EQ(LoadMidiDriverSettings(&spec), 0) << body;
    EXPECT_EQ(Rows(CMOutputListData), before) << body;
    EXPECT_EQ(FileName[wBuffer], std::string()) << body;
    EXPECT_TRUE(responder.Problems().empty()) << body;
    responder.Clear();
  }
  // The whole one reads; one of block version 1 has no line after each name.
  Put("-md.ok", Document(whole));
  const plat::FSSpec ok = Spec("-md.ok");
  EXPECT_EQ(LoadMidiDriverSettings(&ok), 1);
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"Piano", "*b synth"}));
  Put("-md.v1", Document("CoreMIDI\r1\r2\r0\r0\r0\r0\r0\r0\r0\r1\r12\rPiano\r"));
  const plat::FSSpec v1 = Spec("-md.v1");
  EXPECT_EQ(LoadMidiDriverSettings(&v1), 1);
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "b synth"}));
  // A file that can't be opened.
  const plat::FSSpec none = Spec("-md.none");
  responder.ExpectAlert("Error opening the file '-md.none'.");
  EXPECT_EQ(LoadMidiDriverSettings(&none), 0);
}

TEST_F(DriverSettings, TheStartUpDocumentIsThePreferencesFolders) {
  plat::vmidi::AddDestination("Piano", 12);
  plat::vmidi::AddDestination("b synth", 77);
  StartDriver();
  (*(*CMOutputListData)->entries)[1].selected = 1;
  UpdateCMSettingsListBoxes(0);
  // Declined: nothing written.
  responder.ExpectQuestion("Save the current Midi driver settings as your startup settings", 2);
  EXPECT_EQ(SaveMidiDriverStartup(), 0);
  EXPECT_FALSE(std::filesystem::exists(sandbox + "/config/Quelmor/-md.startup"));
  // Made in the preferences folder, which is made for it.
  std::filesystem::remove_all(sandbox + "/config/Quelmor");
  responder.ExpectQuestion("Save the current Midi driver settings as your startup settings", 1);
  EXPECT_EQ(SaveMidiDriverStartup(), 1);
  const std::string path = sandbox + "/config/Quelmor/-md.startup";
  EXPECT_EQ(Body(Slurp(path)).rfind("CoreMIDI\r2\r2\r", 0), 0u);
  EXPECT_EQ(U8(WindowText(wMessage)), "Saved '-md.startup' to your Library/Preferences/Quelmor/ folder.");
  // Read at start-up: the selection comes back; it is no project's document.
  Deselect();
  std::snprintf(FileName[wBuffer], sizeof FileName[wBuffer], "%s", "-md.project");
  EXPECT_EQ(LoadMidiDriverStartup(), 1);
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "*b synth"}));
  EXPECT_EQ(FileName[wBuffer], std::string("-md.project"));
  // One that does not read is told in the Message window.
  std::ofstream(path, std::ios::binary) << Document("CoreMIDI\r2\r");
  EXPECT_EQ(LoadMidiDriverStartup(), 0);
  EXPECT_EQ(U8(WindowText(wMessage)), "Error reading '-md.startup' file.");
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"*Piano", "*b synth"}));
}

TEST_F(DriverSettings, SavingKeepsTheFormerDocumentWhenAWriteFails) {
  plat::vmidi::AddDestination("Piano", 12);
  StartDriver();
  plat::Reply chosen;
  chosen.path = At("-md.t");
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  ASSERT_EQ(SaveMidiDriverSettings(), 1);
  const std::string former = Slurp(At("-md.t"));
  Deselect();
  responder.Expect(plat::PromptKind::SaveFile, "", chosen);
  responder.ExpectQuestion("“-md.t” already exists. Do you want to replace it?", 2);
  plat::FailWritesAfter(60);
  responder.ExpectAlert("Error writing file ‘-md.t’");
  EXPECT_EQ(SaveMidiDriverSettings(), 0);
  plat::FailWritesAfter(-1);
  EXPECT_EQ(Slurp(At("-md.t")), former);
  EXPECT_EQ(SaveOn, 0);
  EXPECT_EQ(TakeFailures().size(), 1u);
}

}  // namespace
