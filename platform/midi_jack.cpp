// The JACK MIDI back end: one JACK client with the input port and one output port per
// destination played to (the first is the output port itself), since a JACK port
// sends to every port it is connected to and each destination must hear only what
// is sent to it. Sources and destinations are the other clients' MIDI ports, named
// "client:port"; their unique IDs are made from those names.
//
// JACK's connections between programs are the user's patchbay's: our own ports are
// listed first, as the source "Quelmor:QM InPort" and the destination "Quelmor:QM
// OutPort", whose connections we leave to the patchbay, and we connect a port of ours
// to another program's only when that program's port is chosen as a source or
// destination.
//
// Sends are dated on the main thread in JACK time and wait in a lock-free ring per
// port; the process callback writes each message at the frame where it is due (one
// that no longer fits in the cycle's buffer waits for the next cycle). A flush raises
// the port's epoch, and the callback drops what was dated before it. Input goes the
// other way through a lock-free ring of its own, which the main thread empties: the
// process thread never waits on a lock.

#include <memory>

#include "platform/midi_backend.h"

#if defined(QM_HAVE_JACK)

#include "platform/jack_graph_lock.h"
#include "platform/midi_input_ring.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace plat::midi_backend {
namespace {

void Silent(const char*) {}

// libjack tells on standard error why a server can't be reached; the caller of the
// endpoint calls says it in its own words instead.
void QuietLibrary() {
  jack_set_error_function(Silent);
  jack_set_info_function(Silent);
}

struct Record {
  uint64_t dueUs;   // JACK time
  uint32_t epoch;
  uint16_t length;
  uint16_t pad;
};

constexpr int kSlots = 16;
constexpr std::size_t kRingBytes = 1u << 20;
constexpr std::size_t kInputPackets = 4096;   // as many as the driver's input queue holds bytes, about
constexpr std::size_t kInputBatch = 32;

struct OutSlot {
  std::atomic<jack_port_t*> port{nullptr};
  std::atomic<jack_ringbuffer_t*> ring{nullptr};
  std::atomic<uint32_t> epoch{0};
  std::string destination;   // main thread: the port name it plays to; empty: free
  bool connected = false;    // main thread; the patchbay's port is never connected by us
};

class JackBackend : public MidiBackend {
 public:
  explicit JackBackend(jack_client_t* client) : client_(client) {}

  ~JackBackend() override {
    {
      const JackGraphLock lock;
      jack_deactivate(client_);
      jack_client_close(client_);
    }
    for (OutSlot& s : slots_)
      if (jack_ringbuffer_t* r = s.ring.load()) jack_ringbuffer_free(r);
  }

  OSStatus Start() {
    jack_set_process_callback(client_, &JackBackend::ProcessThunk, this);
    jack_set_port_registration_callback(client_, &JackBackend::PortRegistered, this);
    jack_set_port_rename_callback(client_, &JackBackend::PortRenamed, this);
    jack_set_client_registration_callback(client_, &JackBackend::ClientRegistered, this);
    jack_on_shutdown(client_, &JackBackend::ServerGone, this);
    const JackGraphLock lock;
    return jack_activate(client_) == 0 ? 0 : kMIDIServerFailed;
  }

  OSStatus CreateOutputPort(const std::string& name) override {
    if (slots_[0].port.load() != nullptr) return 0;
    const JackGraphLock lock;
    jack_port_t* p = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (p == nullptr) return kMIDIServerFailed;
    outName_ = name;
    slots_[0].port = p;
    return 0;
  }

  OSStatus CreateInputPort(const std::string& name) override {
    if (inPort_.load() != nullptr) return 0;
    if (input_ == nullptr) input_ = std::make_unique<MidiInputRing>(kInputPackets);
    const JackGraphLock lock;
    jack_port_t* p = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (p == nullptr) return kMIDIServerFailed;
    inPort_ = p;
    return 0;
  }

  std::vector<Endpoint> Sources() override { return List(JackPortIsOutput, inPort_.load()); }
  std::vector<Endpoint> Destinations() override { return List(JackPortIsInput, slots_[0].port.load()); }

  MIDIEndpointRef PatchbayEndpoint(bool source) override {
    jack_port_t* own = source ? inPort_.load() : slots_[0].port.load();
    return own != nullptr ? refs_.RefFor(jack_port_name(own)) : 0;
  }

  OSStatus Connect(MIDIEndpointRef source) override {
    const std::string* name = refs_.KeyOf(source);
    jack_port_t* in = inPort_.load();
    if (name == nullptr) return kMIDIUnknownEndpoint;
    if (in == nullptr || gone_) return kMIDIServerFailed;
    if (*name == jack_port_name(in)) return 0;   // the patchbay connects what it likes to it
    const JackGraphLock lock;
    const int r = jack_connect(client_, name->c_str(), jack_port_name(in));
    return r == 0 || r == EEXIST ? 0 : kMIDIUnknownEndpoint;
  }

  OSStatus Disconnect(MIDIEndpointRef source) override {
    const std::string* name = refs_.KeyOf(source);
    jack_port_t* in = inPort_.load();
    if (name == nullptr) return kMIDIUnknownEndpoint;
    if (in == nullptr || gone_) return kMIDIServerFailed;
    if (*name == jack_port_name(in)) return 0;
    const JackGraphLock lock;
    return jack_disconnect(client_, name->c_str(), jack_port_name(in)) == 0 ? 0 : kMIDIUnknownEndpoint;
  }

  std::size_t TakeInput() override {
    if (input_ == nullptr) return 0;
    taken_.clear();
    const std::size_t lost = input_->Take(&taken_);
    for (std::size_t from = 0; from < taken_.size(); from += kInputBatch)
      DeliverInput(taken_.data() + from, std::min(kInputBatch, taken_.size() - from));
    return lost;
  }

  OSStatus Send(MIDIEndpointRef destination, const MIDIPacket& packet) override {
    const std::string* name = refs_.KeyOf(destination);
    if (name == nullptr) return kMIDIUnknownEndpoint;
    if (gone_) return kMIDIServerFailed;
    OutSlot* slot = SlotFor(*name);
    if (slot == nullptr) return kMIDISendFailed;
    if (reconnect_.exchange(false))
      for (OutSlot& s : slots_) s.connected = false;
    if (!slot->connected && !IsOwnOutput(*name)) {
      const JackGraphLock lock;
      const int r = jack_connect(client_, jack_port_name(slot->port.load()), name->c_str());
      if (r != 0 && r != EEXIST) return kMIDIUnknownEndpoint;
      slot->connected = true;
    }
    const uint64_t jackNow = jack_get_time();
    uint64_t due = jackNow;
    if (packet.timeStamp != 0) {
      const int64_t ahead = static_cast<int64_t>(packet.timeStamp - HostTimeNanos()) / 1000;
      due = ahead > 0 ? jackNow + static_cast<uint64_t>(ahead) : jackNow;
    }
    unsigned char buffer[sizeof(Record) + kMIDIPacketBytes];
    const Record rec{due, slot->epoch.load(), packet.length, 0};
    std::memcpy(buffer, &rec, sizeof rec);
    std::memcpy(buffer + sizeof rec, packet.data, packet.length);
    const std::size_t size = sizeof rec + packet.length;
    jack_ringbuffer_t* ring = slot->ring.load();
    if (jack_ringbuffer_write_space(ring) < size) return kMIDISendFailed;
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(buffer), size);
    return 0;
  }

  OSStatus Flush(MIDIEndpointRef destination) override {
    const std::string* name = refs_.KeyOf(destination);
    if (name == nullptr) return kMIDIUnknownEndpoint;
    for (OutSlot& s : slots_)
      if (s.destination == *name) s.epoch.fetch_add(1);
    return 0;
  }

 private:
  // The other programs' ports of that direction, after our own port of the other
  // direction (the patchbay's) when it exists.
  std::vector<Endpoint> List(unsigned long flags, jack_port_t* own) {
    std::vector<Endpoint> out;
    if (gone_) return out;
    if (own != nullptr) {
      const char* n = jack_port_name(own);
      out.push_back({refs_.RefFor(n), UniqueIDFromName(n), n});
    }
    const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (names == nullptr) return out;
    for (const char** n = names; *n != nullptr; ++n) {
      jack_port_t* p = jack_port_by_name(client_, *n);
      if (p != nullptr && jack_port_is_mine(client_, p)) continue;
      out.push_back({refs_.RefFor(*n), UniqueIDFromName(*n), *n});
    }
    jack_free(names);
    return out;
  }

  bool IsOwnOutput(const std::string& name) const {
    jack_port_t* own = slots_[0].port.load();
    return own != nullptr && name == jack_port_name(own);
  }

  // The port that plays to this destination; a free one, or a new one, the first time.
  OutSlot* SlotFor(const std::string& destination) {
    for (OutSlot& s : slots_)
      if (s.destination == destination) return &s;
    for (int i = 0; i < kSlots; ++i) {
      OutSlot& s = slots_[i];
      if (!s.destination.empty()) continue;
      if (s.port.load() == nullptr) {
        const std::string name = outName_ + " " + std::to_string(i + 1);
        const JackGraphLock lock;
        jack_port_t* p = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (p == nullptr) return nullptr;
        s.port = p;
      }
      if (s.ring.load() == nullptr) {
        jack_ringbuffer_t* r = jack_ringbuffer_create(kRingBytes);
        if (r == nullptr) return nullptr;
        s.ring = r;
      }
      s.destination = destination;
      s.connected = false;
      return &s;
    }
    return nullptr;
  }

  static int ProcessThunk(jack_nframes_t n, void* arg) {
    static_cast<JackBackend*>(arg)->Process(n);
    return 0;
  }

  void Process(jack_nframes_t n) {
    const jack_nframes_t start = jack_last_frame_time(client_);
    for (OutSlot& s : slots_) {
      jack_port_t* port = s.port.load();
      if (port == nullptr) continue;
      void* buf = jack_port_get_buffer(port, n);
      jack_midi_clear_buffer(buf);
      if (jack_ringbuffer_t* ring = s.ring.load()) Play(ring, s.epoch.load(), buf, start, n);
    }
    if (jack_port_t* in = inPort_.load()) Receive(in, start, n);
  }

  void Play(jack_ringbuffer_t* ring, uint32_t epoch, void* buf, jack_nframes_t start, jack_nframes_t n) {
    jack_nframes_t last = 0;
    for (;;) {
      Record rec;
      if (jack_ringbuffer_read_space(ring) < sizeof rec) return;
      jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&rec), sizeof rec);
      if (jack_ringbuffer_read_space(ring) < sizeof rec + rec.length) return;
      unsigned char data[kMIDIPacketBytes];
      if (static_cast<int32_t>(rec.epoch - epoch) < 0) {   // dated before a flush
        jack_ringbuffer_read_advance(ring, sizeof rec + rec.length);
        continue;
      }
      const jack_nframes_t due = jack_time_to_frames(client_, rec.dueUs);
      int64_t offset = static_cast<int32_t>(due - start);
      if (offset >= static_cast<int64_t>(n)) return;   // later cycles
      if (jack_midi_max_event_size(buf) < rec.length) return;   // the buffer is full: the next cycle takes it
      jack_ringbuffer_read_advance(ring, sizeof rec);
      jack_ringbuffer_read(ring, reinterpret_cast<char*>(data), rec.length);
      // Late ones go first in the cycle; times never go back within a buffer.
      jack_nframes_t at = offset < 0 ? 0 : static_cast<jack_nframes_t>(offset);
      at = std::max(at, last);
      if (jack_midi_event_write(buf, at, data, rec.length) == 0) last = at;
    }
  }

  // Into the input ring, which the main thread empties (TakeInput).
  void Receive(jack_port_t* in, jack_nframes_t start, jack_nframes_t n) {
    void* buf = jack_port_get_buffer(in, n);
    const uint32_t count = jack_midi_get_event_count(buf);
    if (count == 0 || input_ == nullptr) return;
    const int64_t jackNow = static_cast<int64_t>(jack_get_time());
    const int64_t hostNow = static_cast<int64_t>(RealHostTimeNanos());
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buf, i) != 0) continue;
      const int64_t at = static_cast<int64_t>(jack_frames_to_time(client_, start + ev.time));
      const int64_t stamp = hostNow - (jackNow - at) * 1000;
      for (std::size_t from = 0; from < ev.size; from += kMIDIPacketBytes) {
        MIDIPacket p;
        p.timeStamp = stamp > 0 ? static_cast<uint64_t>(stamp) : 0;
        p.length = static_cast<uint16_t>(std::min(kMIDIPacketBytes, ev.size - from));
        std::memcpy(p.data, ev.buffer + from, p.length);
        input_->Push(p);
      }
    }
  }

  static void PortRegistered(jack_port_id_t, int, void* arg) { static_cast<JackBackend*>(arg)->Changed(); }
  static void PortRenamed(jack_port_id_t, const char*, const char*, void* arg) {
    static_cast<JackBackend*>(arg)->Changed();
  }
  static void ClientRegistered(const char*, int, void* arg) { static_cast<JackBackend*>(arg)->Changed(); }
  static void ServerGone(void* arg) {
    static_cast<JackBackend*>(arg)->gone_ = true;
    NoteSetupChanged();
  }
  void Changed() {
    reconnect_ = true;
    NoteSetupChanged();
  }

  jack_client_t* client_;
  std::string outName_ = "out";
  OutSlot slots_[kSlots];
  std::atomic<jack_port_t*> inPort_{nullptr};
  std::unique_ptr<MidiInputRing> input_;   // made before the input port, so the process thread finds it
  std::vector<MIDIPacket> taken_;          // main thread: what TakeInput hands over
  std::atomic<bool> reconnect_{false};
  std::atomic<bool> gone_{false};
  EndpointRefs refs_;
};

jack_client_t* OpenClient(const std::string& name) {
  QuietLibrary();
  jack_status_t status;
  const JackGraphLock lock;
  return jack_client_open(name.c_str(), JackNoStartServer, &status);
}

// The client opened to see whether a server answers is kept, under the program's
// own client name, and the next sign-in takes it over. Closing a client while the
// server tells it of other programs coming and going can hang inside libjack (and a
// client that hangs there no longer answers the server, which then keeps every other
// client waiting): a client opened only to be closed again would meet that each time
// the server is looked for.
constexpr const char* kProgramClient = "Quelmor";

struct Standby {
  jack_client_t* client = nullptr;   // main thread
  std::atomic<bool> gone{false};     // its server went away
};

Standby& TheStandby() {
  // Never destroyed: at exit what is left open goes with the process.
  static Standby* s = new Standby;
  return *s;
}

void StandbyGone(void* arg) { static_cast<Standby*>(arg)->gone = true; }

}  // namespace

bool JackBuilt() { return true; }

bool JackPresent() {
  Standby& s = TheStandby();
  if (s.client != nullptr && !s.gone) return true;
  if (s.client != nullptr) {
    const JackGraphLock lock;
    jack_client_close(s.client);   // its server is gone: nobody to tell
  }
  s.gone = false;
  s.client = OpenClient(kProgramClient);
  if (s.client == nullptr) return false;
  jack_on_shutdown(s.client, StandbyGone, &s);
  return true;
}

std::unique_ptr<MidiBackend> OpenJack(const std::string& clientName, OSStatus* status) {
  Standby& s = TheStandby();
  jack_client_t* client = nullptr;
  if (clientName == kProgramClient && s.client != nullptr && !s.gone) std::swap(client, s.client);
  if (client == nullptr) client = OpenClient(clientName);
  return StartBackend<JackBackend>(client, status);
}

}  // namespace plat::midi_backend

#else

namespace plat::midi_backend {

bool JackBuilt() { return false; }
bool JackPresent() { return false; }
std::unique_ptr<MidiBackend> OpenJack(const std::string&, OSStatus* status) {
  return NoBackend(kMIDIServerFailed, status);
}

}  // namespace plat::midi_backend

#endif
