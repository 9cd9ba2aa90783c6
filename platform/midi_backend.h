#pragma once
// The seam between the MIDI endpoint calls (platform/midi_endpoints.cpp) and the
// back ends that serve them (midi_virtual.cpp, midi_alsa.cpp, midi_jack.cpp). Each
// back end file has the same shape: a class deriving from MidiBackend and a factory
// that returns null when the back end is not built or its MIDI system is absent.
// Callers of the endpoint calls never include this header.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_endpoints.h"

namespace plat::midi_backend {

// One endpoint as a back end reports it.
struct Endpoint {
  MIDIEndpointRef ref = 0;
  int32_t uniqueID = 0;
  std::string name;   // UTF-8
};

class MidiBackend {
 public:
  virtual ~MidiBackend() = default;   // stops every thread the back end started
  virtual OSStatus CreateOutputPort(const std::string& name) = 0;
  virtual OSStatus CreateInputPort(const std::string& name) = 0;
  virtual std::vector<Endpoint> Sources() = 0;        // main thread
  virtual std::vector<Endpoint> Destinations() = 0;   // main thread
  virtual OSStatus Connect(MIDIEndpointRef source) = 0;
  virtual OSStatus Disconnect(MIDIEndpointRef source) = 0;
  virtual OSStatus Send(MIDIEndpointRef destination, const MIDIPacket& packet) = 0;
  virtual OSStatus Flush(MIDIEndpointRef destination) = 0;
  // Main thread: our own port as an endpoint on a back end with a patchbay; 0 elsewhere.
  virtual MIDIEndpointRef PatchbayEndpoint(bool /*source*/) { return 0; }
  // Main thread: the input a real-time thread left in a ring, to DeliverInput; the
  // packets the ring lost since the last call.
  virtual std::size_t TakeInput() { return 0; }
};

// The factories: a signed-in back end, or null with *status telling why.
std::unique_ptr<MidiBackend> OpenVirtual(const std::string& clientName, OSStatus* status);
std::unique_ptr<MidiBackend> OpenAlsa(const std::string& clientName, OSStatus* status);
std::unique_ptr<MidiBackend> OpenJack(const std::string& clientName, OSStatus* status);
bool AlsaBuilt();
bool JackBuilt();
bool AlsaPresent();   // a sequencer can be opened now
bool JackPresent();   // a server answers now

// What a factory returns when its back end can't be had: null, with *status (when
// given) set to why.
std::unique_ptr<MidiBackend> NoBackend(OSStatus why, OSStatus* status);
// Back end B made on the handle its MIDI system opened and the further arguments,
// then started; or NoBackend with why it failed (no handle: kMIDIServerFailed).
template <class B, class Opened, class... Args>
std::unique_ptr<MidiBackend> StartBackend(Opened* opened, OSStatus* status, const Args&... args);

// Called by the back ends' threads (or, for a ring, by TakeInput on the main thread):
// received packets go to the read procedure of the input port (nothing happens
// without one); a set-up change is noted for the main thread.
void DeliverInput(const MIDIPacket* packets, std::size_t count);
void NoteSetupChanged();

// Stable references for endpoints a back end knows by a key of its own (a port
// address, a port name): the same key keeps its reference for the session.
class EndpointRefs {
 public:
  MIDIEndpointRef RefFor(const std::string& key);
  const std::string* KeyOf(MIDIEndpointRef ref) const;   // null for an unknown reference

 private:
  std::map<std::string, MIDIEndpointRef> byKey_;
  std::vector<std::string> keys_;   // reference r is keys_[r - 1]
};

// ---------------------------------------------------------------------------

template <class B, class Opened, class... Args>
std::unique_ptr<MidiBackend> StartBackend(Opened* opened, OSStatus* status, const Args&... args) {
  if (opened == nullptr) return NoBackend(kMIDIServerFailed, status);
  auto b = std::make_unique<B>(opened, args...);
  if (const OSStatus e = b->Start(); e != 0) return NoBackend(e, status);
  return b;
}

}  // namespace plat::midi_backend
