// The endpoint lists: rescans after set-up changes, offline entries, matching by
// unique ID then name, and the growth of the active arrays.

#include "midi/endpoint_lists.h"
#include "platform/events.h"
#include "tests/midi/midi_fixture.h"

namespace {

using EndpointLists = MidiTest;

std::vector<std::string> Rows(Hdl<EndpointList> list) {
  std::vector<std::string> out;
  char row[200];
  for (int32_t r = 0; GetListRowText(list, r, row, sizeof row) == 1; ++r) out.push_back(row);
  return out;
}

std::vector<plat::MIDIEndpointRef> Active(Hdl<plat::MIDIEndpointRef> a) {
  std::vector<plat::MIDIEndpointRef> out;
  for (int i = 0; a != nullptr && (*a)[i] != 0; ++i) out.push_back((*a)[i]);
  return out;
}

// The set-up change reaches the driver through the event calls, on the main thread.
void DeliverChange() {
  plat::Event e;
  plat::WaitNextEvent(plat::everyEvent, &e, 0);
}

TEST_F(EndpointLists, AnUnpluggedDeviceStaysSelectedAndComesBack) {
  const auto b = plat::vmidi::AddDestination("b synth", 77);
  plat::vmidi::AddDestination("Piano", 12);
  StartDriver();
  // Rows by name in byte order: capitals first; the first row was selected at start-up.
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"Piano", "b synth"}));
  const auto piano = Active(CMActiveDestinations);
  ASSERT_EQ(piano.size(), 1u);

  // The user also selects "b synth".
  (*(*CMOutputListData)->entries)[1].selected = 1;
  ASSERT_EQ(UpdateCMSettingsListBoxes(0), 1);
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{piano[0], b}));

  ASSERT_TRUE(plat::vmidi::RemoveEndpoint(b));
  DeliverChange();
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"Piano", "b synth (offline)"}));
  EXPECT_EQ(Active(CMActiveDestinations), piano);

  // Plugged in again (a new reference, the same unique ID): active without a click.
  const auto again = plat::vmidi::AddDestination("b synth", 77);
  DeliverChange();
  EXPECT_EQ(Rows(CMOutputListData), (std::vector<std::string>{"Piano", "b synth"}));
  EXPECT_EQ(Active(CMActiveDestinations), (std::vector<plat::MIDIEndpointRef>{piano[0], again}));
  EXPECT_EQ(plat::DeliverMIDINotifications(), 0);   // nothing more pending
}

TEST_F(EndpointLists, EntriesAreFoundByIDThenByName) {
  const auto s = plat::vmidi::AddSource("Keys", 5);
  StartDriver();
  EXPECT_TRUE(plat::vmidi::IsConnected(s));
  // A renamed endpoint keeps the name the list knows it by.
  plat::vmidi::RenameEndpoint(s, "Keys (USB)");
  DeliverChange();
  EXPECT_EQ(Rows(CMInputListData), (std::vector<std::string>{"Keys"}));
  // Another unique ID with a known name is the same entry.
  plat::vmidi::RemoveEndpoint(s);
  const auto t = plat::vmidi::AddSource("Keys", 6);
  DeliverChange();
  EXPECT_EQ(Rows(CMInputListData), (std::vector<std::string>{"Keys"}));
  EXPECT_EQ(Active(CMActiveSources), (std::vector<plat::MIDIEndpointRef>{t}));
  EXPECT_TRUE(plat::vmidi::IsConnected(t));
  // A new endpoint is listed but not selected.
  plat::vmidi::AddSource("Drums", 7);
  DeliverChange();
  EXPECT_EQ(Rows(CMInputListData), (std::vector<std::string>{"Drums", "Keys"}));
  EXPECT_EQ(Active(CMActiveSources), (std::vector<plat::MIDIEndpointRef>{t}));
}

TEST_F(EndpointLists, TheActiveArrayGrowsWhenFull) {
  StartDriver();
  ASSERT_EQ(CMActiveDestinationsSize, 8);
  for (int i = 0; i < 8; ++i) plat::vmidi::AddDestination("Synth " + std::to_string(i));
  DeliverChange();
  for (int32_t i = 0; i < (*CMOutputListData)->count; ++i) (*(*CMOutputListData)->entries)[i].selected = 1;
  ASSERT_EQ(UpdateCMSettingsListBoxes(0), 1);
  // Eight selected: the terminating 0 needs a ninth place.
  EXPECT_EQ(CMActiveDestinationsSize, 13);
  EXPECT_EQ(Active(CMActiveDestinations).size(), 8u);
  EXPECT_EQ(HandleCount(CMActiveDestinations), 13);
}

TEST_F(EndpointLists, UniqueIDsFromNamesAreStable) {
  EXPECT_EQ(plat::UniqueIDFromName("Midi Through:Midi Through Port-0"),
            plat::UniqueIDFromName("Midi Through:Midi Through Port-0"));
  EXPECT_NE(plat::UniqueIDFromName("a"), plat::UniqueIDFromName("b"));
  EXPECT_NE(plat::UniqueIDFromName(""), 0);
  const auto d = plat::vmidi::AddDestination("Synth");
  StartDriver();
  int32_t id = 0;
  ASSERT_EQ(plat::MIDIEndpointGetUniqueID(d, &id), 0);
  EXPECT_EQ(id, plat::UniqueIDFromName("Synth"));
}

}  // namespace
