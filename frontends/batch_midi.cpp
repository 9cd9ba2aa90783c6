#include "frontends/batch_midi.h"

#include <strings.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "midi/endpoint_lists.h"
#include "midi/endpoint_settings.h"
#include "midi/midi_driver.h"
#include "platform/clock.h"
#include "platform/macroman.h"
#include "platform/midi_endpoints.h"

namespace {

bool gBatchMidi = false;  // the run's MIDI is this one's (no --midi-log)
bool gRealMidi = false;   // it plays to real MIDI, on the real clock

// The announcements of the driver's start-up: what start-up announced may have been
// changed since (a settings document, --midi-to), so they are told anew at the end.
bool IsAnnouncement(const std::string& line) {
  return line.rfind("Receiving Midi from source: ", 0) == 0 || line.rfind("Sending Midi to destination: ", 0) == 0;
}

bool HasEntries(Hdl<plat::MIDIEndpointRef> array) {
  return array != nullptr && HandleCount(array) > 0 && (*array)[0] != 0;
}

void Print(std::ostream& err, const std::vector<std::string>& lines, bool announcements) {
  for (const std::string& line : lines)
    if (announcements || !IsAnnouncement(line)) err << "quelmor: " << macroman::ToUtf8(line) << "\n";
}

std::string NameOf(int32_t entry) { return macroman::ToUtf8(*(*(*CMOutputListData)->entries)[entry].name); }

std::string Joined(const std::vector<int32_t>& entries) {
  std::string names;
  for (const int32_t i : entries) names += (names.empty() ? "" : ", ") + NameOf(i);
  return names;
}

// The online destination whose name is wanted, else the only one whose name begins
// with it, chosen alone. False with the reason in *error.
bool ChooseMidiDestination(const std::string& utf8, std::string* error) {
  const std::string wanted = macroman::FromUtf8(utf8);
  std::vector<int32_t> online, exact, prefix;
  const int32_t count = CMOutputListData != nullptr ? (*CMOutputListData)->count : 0;
  for (int32_t i = 0; i < count; ++i) {
    const EndpointEntry& e = (*(*CMOutputListData)->entries)[i];
    if (e.offline || e.name == nullptr) continue;
    online.push_back(i);
    if (strcasecmp(*e.name, wanted.c_str()) == 0) exact.push_back(i);
    else if (strncasecmp(*e.name, wanted.c_str(), wanted.size()) == 0) prefix.push_back(i);
  }
  const std::vector<int32_t>& found = exact.empty() ? prefix : exact;
  if (found.empty()) {
    *error = "no MIDI destination '" + utf8 + "' (the destinations are: " + (online.empty() ? "none" : Joined(online)) +
             ")";
    return false;
  }
  if (found.size() > 1) {
    *error = "more than one MIDI destination begins with '" + utf8 + "': " + Joined(found);
    return false;
  }
  if (ChooseOnlyDestination(found[0]) != 1) {
    *error = "the MIDI destination '" + NameOf(found[0]) + "' could not be chosen: out of memory";
    return false;
  }
  return true;
}

}  // namespace

void ChooseBatchMidi() {
  gBatchMidi = true;
  gRealMidi = plat::ChooseMidiBackendNow() != plat::MidiBackendKind::Virtual;
  if (gRealMidi) plat::UseRealClock();
  else plat::UseVirtualClock();
}

int ListMidiEndpoints(std::ostream& out, std::ostream& err) {
  plat::MIDIClientRef client = 0;
  if (plat::MIDIClientCreate("Quelmor", nullptr, nullptr, &client) != 0) {
    err << "quelmor: Error: Could not sign into CoreMIDI.\n";
    return 1;
  }
  if (plat::MidiBackendFellBack()) err << "quelmor: No MIDI system was found: MIDI goes to virtual endpoints.\n";
  const auto list = [&out](const char* kind, std::size_t n, plat::MIDIEndpointRef (*get)(std::size_t)) {
    for (std::size_t i = 0; i < n; ++i) {
      std::string name;
      if (plat::MIDIEndpointGetName(get(i), &name) == 0) out << kind << ": " << name << "\n";
    }
  };
  list("destination", plat::MIDIGetNumberOfDestinations(), plat::MIDIGetDestination);
  list("source", plat::MIDIGetNumberOfSources(), plat::MIDIGetSource);
  plat::MIDIClientDispose(client);
  return 0;
}

bool TellMidiStartup(const std::string& midiTo, std::ostream& err) {
  if (!gBatchMidi) return true;
  Print(err, MidiStartupMessages(), false);
  std::string error;
  if (!midiTo.empty() && !ChooseMidiDestination(midiTo, &error)) {
    err << "quelmor: " << error << "\n";
    return false;
  }
  const int mark = Jmessage;
  if (CoreMidiInputOn) TellSources(CMActiveSources);
  if (CoreMidiOutputOn && HasEntries(CMActiveDestinations)) TellDestinations(CMActiveDestinations);
  Print(err, MessagesSince(mark), true);
  // Nowhere to play: a performance would wait for its notes on the real clock with
  // nobody to hear them. The run switches follow the driver, so Real-time MIDI stays
  // off whatever the commands ask.
  if (!HasEntries(CMActiveDestinations)) {
    CoreMidiOutputOn = 0;
    SetButtons(0);
  }
  return true;
}

void FinishBatchMidi() {
  if (CMClient == 0 || !gBatchMidi) return;
  // The system's own end of a performance: until the last message is due, then what
  // the back end still holds is let go, and the ports with the client.
  if (IsMidiDriverOn()) ResetMIDI(1);
  plat::MIDIClientDispose(CMClient);
  CMClient = 0;
  CMOutPort = CMInPort = 0;
  CoreMidiOutputOn = CoreMidiInputOn = 0;
}
