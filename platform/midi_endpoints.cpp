/*
 * Carries the MIDI endpoint calls from the program to one back end at a time and the back end's
 * input and set-up changes back. MIDIClientCreate picks and opens the back end, ports are then
 * made on it, and counting the sources or destinations takes the list that the index, name and ID
 * calls answer from. That state belongs to the main thread. Back end threads touch just the
 * atomics: received packets go straight to the read procedure, while a set-up change is a flag
 * that DeliverMIDINotifications turns into a callback later.
 */
#include "platform/midi_endpoints.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/midi_backend.h"

namespace plat {
namespace {

using midi_backend::Endpoint;
using midi_backend::MidiBackend;

// The state of the single client. A non-null backend means that a client exists; the choice of
// back end and the send observer outlive it.
struct EndpointState {
  std::unique_ptr<MidiBackend> backend;
  MidiBackendKind kind = MidiBackendKind::Virtual;
  // Set by SelectMidiBackend or ChooseMidiBackendNow; while empty, MIDIClientCreate detects a back
  // end itself.
  std::optional<MidiBackendKind> chosen;
  bool chosenFellBack = false;   // the choice is the automatic one's fall-back to virtual
  bool fellBack = false;
  MIDIClientRef client = 0;
  // Counts up and is not reset on disposal, so the reference of a disposed client doesn't match a
  // later one.
  MIDIClientRef lastClient = 0;
  MIDIPortRef outPort = 0, inPort = 0;
  MIDINotifyProc notify = nullptr;
  void* notifyRefCon = nullptr;
  std::vector<Endpoint> sources, destinations;   // the last look
  // Keeps the name and ID of an endpoint that has since gone from the lists, until the next client
  // is created.
  std::map<MIDIEndpointRef, Endpoint> known;     // every endpoint seen this session
  MIDISendObserver sendObserver;
};

EndpointState& st() {
  static EndpointState s;
  return s;
}

// Read by the back ends' threads.
std::atomic<MIDIReadProc> gRead{nullptr};
std::atomic<void*> gReadRefCon{nullptr};
// Set from any thread and taken by DeliverMIDINotifications.
std::atomic<bool> gSetupChanged{false};

bool ValidClient(MIDIClientRef c) { return c != 0 && c == st().client && st().backend != nullptr; }

// The match is exact and case-sensitive. An unset variable and an unknown word both give no
// setting; UnknownMidiBackendSetting tells them apart.
std::optional<MidiBackendKind> SettingKind() {
  const char* v = std::getenv("QUELMOR_MIDI_BACKEND");
  if (v == nullptr) return std::nullopt;
  if (std::strcmp(v, "virtual") == 0) return MidiBackendKind::Virtual;
  if (std::strcmp(v, "alsa") == 0) return MidiBackendKind::Alsa;
  if (std::strcmp(v, "jack") == 0) return MidiBackendKind::Jack;
  return std::nullopt;
}

std::unique_ptr<MidiBackend> Open(MidiBackendKind k, const std::string& name, OSStatus* status) {
  switch (k) {
    case MidiBackendKind::Alsa: return midi_backend::OpenAlsa(name, status);
    case MidiBackendKind::Jack: return midi_backend::OpenJack(name, status);
    case MidiBackendKind::Virtual: break;
  }
  return midi_backend::OpenVirtual(name, status);
}

void Remember(const std::vector<Endpoint>& list) {
  for (const Endpoint& e : list) st().known[e.ref] = e;
}

// The automatic choice after the setting: the MIDI systems present, in order.
std::vector<MidiBackendKind> DetectionOrder(std::optional<MidiBackendKind> setting) {
  std::vector<MidiBackendKind> order;
  if (setting) order.push_back(*setting);
  // Skips the system already put first by the setting. No setting gives ALSA, JACK; a setting of
  // JACK gives JACK, ALSA. Both callers handle a setting of virtual before they come here.
  for (MidiBackendKind k : {MidiBackendKind::Alsa, MidiBackendKind::Jack})
    if (order.empty() || order.front() != k) order.push_back(k);
  return order;
}

}  // namespace

const char* MidiBackendName(MidiBackendKind kind) {
  switch (kind) {
    case MidiBackendKind::Alsa: return "ALSA";
    case MidiBackendKind::Jack: return "JACK";
    case MidiBackendKind::Virtual: break;
  }
  return "virtual";
}

bool MidiBackendBuilt(MidiBackendKind kind) {
  switch (kind) {
    case MidiBackendKind::Alsa: return midi_backend::AlsaBuilt();
    case MidiBackendKind::Jack: return midi_backend::JackBuilt();
    case MidiBackendKind::Virtual: break;
  }
  return true;
}

bool MidiBackendPresent(MidiBackendKind kind) {
  switch (kind) {
    case MidiBackendKind::Alsa: return midi_backend::AlsaPresent();
    case MidiBackendKind::Jack: return midi_backend::JackPresent();
    case MidiBackendKind::Virtual: break;
  }
  return true;
}

std::string UnknownMidiBackendSetting() {
  const char* v = std::getenv("QUELMOR_MIDI_BACKEND");
  if (v == nullptr || v[0] == '\0' || SettingKind()) return "";
  return v;
}

// Takes effect at the next MIDIClientCreate; a back end already open stays as it is.
void SelectMidiBackend(MidiBackendKind kind) {
  st().chosen = kind;
  st().chosenFellBack = false;
}
void SelectMidiBackendAutomatically() {
  st().chosen.reset();
  st().chosenFellBack = false;
}

// Settles the choice before a client exists and stores it, so later calls and MIDIClientCreate use
// it without probing again. With no system present it stores virtual and notes that this was a
// fall-back, which MIDIClientCreate passes on to fellBack.
MidiBackendKind ChooseMidiBackendNow() {
  EndpointState& s = st();
  if (s.chosen) return *s.chosen;
  const std::optional<MidiBackendKind> setting = SettingKind();
  if (setting == MidiBackendKind::Virtual) {
    s.chosen = MidiBackendKind::Virtual;
    return *s.chosen;
  }
  for (MidiBackendKind k : DetectionOrder(setting)) {
    if (!MidiBackendPresent(k)) continue;
    s.chosen = k;
    return k;
  }
  s.chosen = MidiBackendKind::Virtual;
  s.chosenFellBack = true;
  return *s.chosen;
}

// With no client open, a stored choice is the answer; otherwise it is the kind of the open or last
// tried back end, virtual at first.
MidiBackendKind CurrentMidiBackend() {
  if (st().backend == nullptr && st().chosen) return *st().chosen;
  return st().kind;
}
bool MidiBackendFellBack() { return st().fellBack; }
bool MidiBackendHasPatchbay(MidiBackendKind kind) { return kind == MidiBackendKind::Jack; }

uint64_t RealHostTimeNanos() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Follows the virtual clock when that is in force, scaling microseconds to nanoseconds: 250
// becomes 250,000. RealHostTimeNanos stays on the steady clock in either mode.
uint64_t HostTimeNanos() {
  if (CurrentClockMode() == ClockMode::Virtual) return Microseconds() * 1000u;
  return RealHostTimeNanos();
}

OSStatus MIDIClientCreate(const char* name, MIDINotifyProc notify, void* refCon, MIDIClientRef* out) {
  if (name == nullptr || out == nullptr) return kMIDIParamErr;
  EndpointState& s = st();
  // One client at a time: the present one must be disposed of before another is made.
  if (s.backend != nullptr) return kMIDIServerFailed;
  OSStatus status = 0;
  s.fellBack = false;
  // References are handed out by each back end for itself, so those of the former one mean nothing
  // to the next.
  s.known.clear();
  const std::optional<MidiBackendKind> setting = s.chosen ? s.chosen : SettingKind();
  // A stored choice, or a setting of virtual, is opened alone, and its failure is returned to the
  // caller. A setting of ALSA or JACK is a mere preference: if it can't be had, the others are
  // tried and virtual comes last.
  if (setting == MidiBackendKind::Virtual || s.chosen) {
    s.kind = *setting;
    s.fellBack = s.chosen && s.chosenFellBack;
    s.backend = Open(s.kind, name, &status);
  } else {
    // The setting first, then what is there: a sequencer, a JACK server, else virtual.
    for (MidiBackendKind k : DetectionOrder(setting)) {
      if (!MidiBackendPresent(k)) continue;
      s.backend = Open(k, name, &status);
      // A system found present can still fail to open; the loop then goes on to the next one.
      if (s.backend != nullptr) {
        s.kind = k;
        break;
      }
    }
    if (s.backend == nullptr) {
      s.fellBack = true;
      s.kind = MidiBackendKind::Virtual;
      s.backend = Open(s.kind, name, &status);
    }
  }
  // Makes sure that a missing back end is never reported as success, even if the factory left
  // status at 0.
  if (s.backend == nullptr) return status != 0 ? status : kMIDIServerFailed;
  s.client = ++s.lastClient;
  s.notify = notify;
  s.notifyRefCon = refCon;
  s.outPort = s.inPort = 0;
  s.sources.clear();
  s.destinations.clear();
  gSetupChanged = false;
  *out = s.client;
  return 0;
}

OSStatus MIDIClientDispose(MIDIClientRef client) {
  if (!ValidClient(client)) return kMIDIInvalidClient;
  EndpointState& s = st();
  // Must come before the procedure and its refCon are cleared, since a back end thread may be
  // delivering input until it is joined.
  s.backend.reset();   // joins the back end's threads: no read procedure runs after this
  gRead = nullptr;
  gReadRefCon = nullptr;
  s.client = 0;
  s.outPort = s.inPort = 0;
  s.notify = nullptr;
  gSetupChanged = false;
  return 0;
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, const char* name, MIDIPortRef* out) {
  if (name == nullptr || out == nullptr) return kMIDIParamErr;
  if (!ValidClient(client)) return kMIDIInvalidClient;
  if (const OSStatus e = st().backend->CreateOutputPort(name); e != 0) return e;
  // Port references derive from the client's: client 1 has output 2 and input 3, client 2 has 4
  // and 5. Output is even and input odd, so one can't pass for the other, nor can a port of an
  // earlier client.
  st().outPort = client * 2;
  *out = st().outPort;
  return 0;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, const char* name, MIDIReadProc read, void* refCon,
                             MIDIPortRef* out) {
  if (name == nullptr || out == nullptr || read == nullptr) return kMIDIParamErr;
  if (!ValidClient(client)) return kMIDIInvalidClient;
  // The procedure is in place before the port can receive anything.
  gReadRefCon = refCon;
  // Stored after the refCon, while DeliverInput loads the procedure first: a thread that sees the
  // new procedure also sees its refCon.
  gRead = read;
  if (const OSStatus e = st().backend->CreateInputPort(name); e != 0) {
    gRead = nullptr;
    return e;
  }
  st().inPort = client * 2 + 1;
  *out = st().inPort;
  return 0;
}

// Asks the back end afresh and replaces the list that MIDIGetSource indexes, so an index holds
// until the next count. Without a client the count is 0.
std::size_t MIDIGetNumberOfSources() {
  if (st().backend == nullptr) return 0;
  st().sources = st().backend->Sources();
  Remember(st().sources);
  return st().sources.size();
}

MIDIEndpointRef MIDIGetSource(std::size_t index) {
  return index < st().sources.size() ? st().sources[index].ref : 0;
}

std::size_t MIDIGetNumberOfDestinations() {
  if (st().backend == nullptr) return 0;
  st().destinations = st().backend->Destinations();
  Remember(st().destinations);
  return st().destinations.size();
}

MIDIEndpointRef MIDIGetDestination(std::size_t index) {
  return index < st().destinations.size() ? st().destinations[index].ref : 0;
}

MIDIEndpointRef MIDIGetPatchbaySource() {
  return st().backend != nullptr ? st().backend->PatchbayEndpoint(true) : 0;
}

MIDIEndpointRef MIDIGetPatchbayDestination() {
  return st().backend != nullptr ? st().backend->PatchbayEndpoint(false) : 0;
}

OSStatus MIDIEndpointGetUniqueID(MIDIEndpointRef endpoint, int32_t* out) {
  if (out == nullptr) return kMIDIParamErr;
  // Finds endpoints that a count has listed since the client was created, including those that
  // have gone since.
  auto it = st().known.find(endpoint);
  if (it == st().known.end()) return kMIDIUnknownEndpoint;
  *out = it->second.uniqueID;
  return 0;
}

OSStatus MIDIEndpointGetName(MIDIEndpointRef endpoint, std::string* utf8) {
  if (utf8 == nullptr) return kMIDIParamErr;
  auto it = st().known.find(endpoint);
  if (it == st().known.end()) return kMIDIUnknownEndpoint;
  *utf8 = it->second.name;
  return 0;
}

OSStatus MIDIPortConnectSource(MIDIPortRef inPort, MIDIEndpointRef source) {
  if (st().backend == nullptr || inPort == 0 || inPort != st().inPort) return kMIDIInvalidPort;
  return st().backend->Connect(source);
}

OSStatus MIDIPortDisconnectSource(MIDIPortRef inPort, MIDIEndpointRef source) {
  if (st().backend == nullptr || inPort == 0 || inPort != st().inPort) return kMIDIInvalidPort;
  return st().backend->Disconnect(source);
}

OSStatus MIDISend(MIDIPortRef outPort, MIDIEndpointRef destination, const MIDIPacket& packet) {
  if (st().backend == nullptr || outPort == 0 || outPort != st().outPort) return kMIDIInvalidPort;
  // Back ends can rely on a packet that has at least one byte and no more than its data array is
  // meant to hold.
  if (packet.length == 0 || packet.length > kMIDIPacketBytes) return kMIDIParamErr;
  const OSStatus r = st().backend->Send(destination, packet);
  // The observer sees just the packets the back end accepted.
  if (r == 0 && st().sendObserver) st().sendObserver(destination, packet);
  return r;
}

void SetMIDISendObserver(MIDISendObserver observer) { st().sendObserver = std::move(observer); }

OSStatus MIDIFlushOutput(MIDIEndpointRef destination) {
  if (st().backend == nullptr || st().outPort == 0) return kMIDIInvalidPort;
  return st().backend->Flush(destination);
}

int DeliverMIDINotifications() {
  // The exchange clears the flag before the callback runs, so a change noted during the callback
  // is kept for the next call. Several changes before one call merge into one notice. The result
  // is 1 even when no procedure was given.
  if (st().backend == nullptr || !gSetupChanged.exchange(false)) return 0;
  if (st().notify != nullptr) st().notify(kMIDIMsgSetupChanged, st().notifyRefCon);
  return 1;
}

std::size_t DeliverMIDIInput() { return st().backend != nullptr ? st().backend->TakeInput() : 0; }

int32_t UniqueIDFromName(const std::string& name) {
  // FNV-1a: cheap, and the same on every machine.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // 0 is what an Endpoint without an ID holds, so a hash of 0 becomes 1. Hashes above the signed
  // range turn negative: the name "a" hashes to 3826002220 and gives -468965076.
  if (h == 0) h = 1;
  return static_cast<int32_t>(h);
}

namespace midi_backend {

// Runs the read procedure on the calling thread, which may be a back end's own. The pointer is
// loaded once, so the test and the call use the same value.
void DeliverInput(const MIDIPacket* packets, std::size_t count) {
  MIDIReadProc read = gRead.load();
  if (read != nullptr && count > 0) read(packets, count, gReadRefCon.load());
}

void NoteSetupChanged() { gSetupChanged = true; }

std::unique_ptr<MidiBackend> NoBackend(OSStatus why, OSStatus* status) {
  if (status) *status = why;
  return nullptr;
}

// References count from 1, which leaves 0 for no endpoint: the first key gets 1, the same key
// again 1, a second key 2. Keys are not removed, so a reference stays with its key.
MIDIEndpointRef EndpointRefs::RefFor(const std::string& key) {
  auto it = byKey_.find(key);
  if (it != byKey_.end()) return it->second;
  keys_.push_back(key);
  const MIDIEndpointRef ref = static_cast<MIDIEndpointRef>(keys_.size());
  byKey_.emplace(key, ref);
  return ref;
}

// The pointer is into keys_, so it holds until RefFor adds a new key.
const std::string* EndpointRefs::KeyOf(MIDIEndpointRef ref) const {
  if (ref == 0 || ref > keys_.size()) return nullptr;
  return &keys_[ref - 1];
}

}  // namespace midi_backend
}  // namespace plat
