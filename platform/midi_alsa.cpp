// The ALSA sequencer back end: one sequencer client with the input and the output
// port, and a queue of its own by which sends are timed. Sources are the other
// clients' ports that can be read and subscribed to, destinations those that can be
// written to, named "client:port" as the sequencer lists them; their unique IDs are
// made from those names, since client numbers change from one boot to the next.
//
// A reader thread waits on the sequencer for input and for the system's announcements
// of ports and clients coming and going.

#include <memory>

#include "platform/midi_backend.h"

#if defined(QM_HAVE_ALSA)

#include <alsa/asoundlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <map>
#include <thread>

namespace plat::midi_backend {
namespace {

// Takes the library's error messages and drops them. Its own handler prints to standard error,
// which would happen at each probe on a machine without a sequencer. The handler is set for the
// whole process.
void SilentError(const char*, int, const char*, int, const char*, ...) {}

// Opens for both directions in blocking mode, so Read polls before it asks for an event. The
// caller owns the handle; null means no sequencer could be opened.
snd_seq_t* OpenSequencer() {
  snd_lib_error_set_handler(SilentError);
  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return nullptr;
  return seq;
}

// Bounds the bytes of one decoded event: it sizes the decoder, the buffer in Read and the packet
// array in Deliver, so the three change together.
constexpr std::size_t kDecodeBytes = 4096;

// Owns the sequencer handle from construction on. Start must succeed before any port is made, and
// the reader thread runs from CreateInputPort to the destructor. The calls share the handle with
// that thread, but Send has the encoder to itself and the reader the decoder.
class AlsaBackend : public MidiBackend {
 public:
  AlsaBackend(snd_seq_t* seq, const std::string& name) : seq_(seq) {
    snd_seq_set_client_name(seq_, name.c_str());
    client_ = snd_seq_client_id(seq_);
  }

  // The reader is joined first, because it uses the handle and the decoder freed below; it sees
  // stop_ within one poll timeout, about 100 ms. The checks matter when Start failed halfway and
  // StartBackend destroys a partly built object.
  ~AlsaBackend() override {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (encoder_) snd_midi_event_free(encoder_);
    if (decoder_) snd_midi_event_free(decoder_);
    if (queue_ >= 0) snd_seq_free_queue(seq_, queue_);
    snd_seq_close(seq_);
  }

  OSStatus Start() {
    if (snd_midi_event_new(kMIDIPacketBytes, &encoder_) < 0) return kMIDIServerFailed;
    if (snd_midi_event_new(kDecodeBytes, &decoder_) < 0) return kMIDIServerFailed;
    snd_midi_event_no_status(decoder_, 1);   // every message with its status byte
    queue_ = snd_seq_alloc_named_queue(seq_, "Quelmor");
    if (queue_ < 0) return kMIDIServerFailed;
    // Starting the queue merely puts an event in the output buffer; the drain below hands it to
    // the sequencer.
    if (snd_seq_start_queue(seq_, queue_, nullptr) < 0) return kMIDIServerFailed;
    snd_seq_drain_output(seq_);
    // The host time at which the queue's clock stood at about zero. Send subtracts it to turn a
    // packet's time stamp into queue time.
    queueZero_ = HostTimeNanos();
    return 0;
  }

  OSStatus CreateOutputPort(const std::string& name) override {
    if (outPort_ >= 0) return 0;
    // Capabilities are named from the other clients' side: they read from the port we send on, and
    // write to the one we receive on.
    outPort_ = snd_seq_create_simple_port(seq_, name.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    return outPort_ >= 0 ? 0 : kMIDIServerFailed;
  }

  OSStatus CreateInputPort(const std::string& name) override {
    // A second call keeps the first port, which also keeps a second thread from being assigned
    // over the running reader_.
    if (inPort_ >= 0) return 0;
    inPort_ = snd_seq_create_simple_port(seq_, name.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (inPort_ < 0) return kMIDIServerFailed;
    // The system's announcements tell of devices coming and going.
    snd_seq_connect_from(seq_, inPort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    reader_ = std::thread([this] { Read(); });
    return 0;
  }

  std::vector<Endpoint> Sources() override {
    return List(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
  }
  std::vector<Endpoint> Destinations() override {
    return List(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
  }

  OSStatus Connect(MIDIEndpointRef source) override {
    // Only references that Sources or Destinations has listed have an address here; any other is
    // an unknown endpoint.
    const snd_seq_addr_t* a = AddressOf(source);
    if (a == nullptr) return kMIDIUnknownEndpoint;
    if (inPort_ < 0) return kMIDIInvalidPort;
    const int r = snd_seq_connect_from(seq_, inPort_, a->client, a->port);
    return r == 0 || r == -EBUSY ? 0 : kMIDIServerFailed;   // already subscribed is connected
  }

  OSStatus Disconnect(MIDIEndpointRef source) override {
    const snd_seq_addr_t* a = AddressOf(source);
    if (a == nullptr) return kMIDIUnknownEndpoint;
    if (inPort_ < 0) return kMIDIInvalidPort;
    return snd_seq_disconnect_from(seq_, inPort_, a->client, a->port) == 0 ? 0 : kMIDIServerFailed;
  }

  // Feeds the packet to the encoder byte by byte and sends one event per completed message. The
  // bytes 90 3C 40 give 0, 0, 1 from the encoder, so one event goes out at the third byte. The
  // reset drops what an earlier packet left unfinished, so its bytes can't join this one's.
  OSStatus Send(MIDIEndpointRef destination, const MIDIPacket& packet) override {
    const snd_seq_addr_t* a = AddressOf(destination);
    if (a == nullptr) return kMIDIUnknownEndpoint;
    if (outPort_ < 0) return kMIDIInvalidPort;
    snd_midi_event_reset_encode(encoder_);
    int sent = 0;
    for (uint16_t i = 0; i < packet.length; ++i) {
      snd_seq_event_t ev;
      snd_seq_ev_clear(&ev);
      if (snd_midi_event_encode_byte(encoder_, packet.data[i], &ev) != 1) continue;
      snd_seq_ev_set_source(&ev, static_cast<unsigned char>(outPort_));
      snd_seq_ev_set_dest(&ev, a->client, a->port);
      // A later stamp is scheduled at an absolute queue time: 1,500,000,000 ns after queueZero_
      // becomes 1 s and 500,000,000 ns. A stamp at or before the queue's start, 0 included,
      // bypasses the queue and goes out at once.
      if (packet.timeStamp > queueZero_) {
        const uint64_t t = packet.timeStamp - queueZero_;
        snd_seq_real_time_t rt{static_cast<unsigned int>(t / 1000000000u), static_cast<unsigned int>(t % 1000000000u)};
        snd_seq_ev_schedule_real(&ev, queue_, 0, &rt);
      } else {
        snd_seq_ev_set_direct(&ev);
      }
      if (snd_seq_event_output(seq_, &ev) < 0) return kMIDISendFailed;
      ++sent;
    }
    // Bytes that complete no message count as a failed send. Otherwise the drain passes the
    // buffered events on, and the queue holds the timed ones until they are due.
    if (sent == 0) return kMIDISendFailed;
    return snd_seq_drain_output(seq_) < 0 ? kMIDISendFailed : 0;
  }

  OSStatus Flush(MIDIEndpointRef destination) override {
    const snd_seq_addr_t* a = AddressOf(destination);
    if (a == nullptr) return kMIDIUnknownEndpoint;
    snd_seq_remove_events_t* rm = nullptr;
    if (snd_seq_remove_events_malloc(&rm) < 0) return kMIDIServerFailed;
    snd_seq_remove_events_set_queue(rm, queue_);
    snd_seq_remove_events_set_dest(rm, a);
    // Removes the events still waiting for this destination but leaves note-offs in place, so that
    // notes already sounding still end.
    snd_seq_remove_events_set_condition(rm, SND_SEQ_REMOVE_OUTPUT | SND_SEQ_REMOVE_DEST | SND_SEQ_REMOVE_IGNORE_OFF);
    const int r = snd_seq_remove_events(seq_, rm);
    snd_seq_remove_events_free(rm);
    return r < 0 ? kMIDIServerFailed : 0;
  }

 private:
  // Walks every client and its ports, where -1 starts each walk before the first entry. The info
  // records live on the stack until the function returns, so they are allocated once, outside the
  // loops.
  std::vector<Endpoint> List(unsigned int caps) {
    std::vector<Endpoint> out;
    snd_seq_client_info_t* ci;
    snd_seq_port_info_t* pi;
    snd_seq_client_info_alloca(&ci);
    snd_seq_port_info_alloca(&pi);
    snd_seq_client_info_set_client(ci, -1);
    while (snd_seq_query_next_client(seq_, ci) >= 0) {
      const int c = snd_seq_client_info_get_client(ci);
      if (c == client_ || c == SND_SEQ_CLIENT_SYSTEM) continue;
      snd_seq_port_info_set_client(pi, c);
      snd_seq_port_info_set_port(pi, -1);
      while (snd_seq_query_next_port(seq_, pi) >= 0) {
        const unsigned int pc = snd_seq_port_info_get_capability(pi);
        // A port must have all the wanted capabilities, both the transfer and the right to
        // subscribe; ports marked as not for export are left out.
        if ((pc & caps) != caps || (pc & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
        const std::string name =
            std::string(snd_seq_client_info_get_name(ci)) + ":" + snd_seq_port_info_get_name(pi);
        const MIDIEndpointRef ref = refs_.RefFor(name);
        // The address is stored anew at each listing: a device that returns under another client
        // number keeps the reference of its name and is reached at its new address.
        addresses_[ref] = *snd_seq_port_info_get_addr(pi);
        out.push_back({ref, UniqueIDFromName(name), name});
      }
    }
    return out;
  }

  const snd_seq_addr_t* AddressOf(MIDIEndpointRef ref) const {
    auto it = addresses_.find(ref);
    return it == addresses_.end() ? nullptr : &it->second;
  }

  void Read() {
    const int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
    if (n <= 0) return;
    std::vector<pollfd> fds(static_cast<std::size_t>(n));
    snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned int>(n), POLLIN);
    unsigned char bytes[kDecodeBytes];
    while (!stop_) {
      // The timeout bounds how long a stop request waits. A timeout and an interrupted poll both
      // lead back to the test of stop_.
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      // One read can bring several events into the library's buffer, where poll no longer reports
      // them, so the inner loop runs until that buffer is empty.
      do {
        snd_seq_event_t* ev = nullptr;
        if (snd_seq_event_input(seq_, &ev) < 0 || ev == nullptr) break;
        switch (ev->type) {
          case SND_SEQ_EVENT_CLIENT_START: case SND_SEQ_EVENT_CLIENT_EXIT: case SND_SEQ_EVENT_CLIENT_CHANGE:
          case SND_SEQ_EVENT_PORT_START: case SND_SEQ_EVENT_PORT_EXIT: case SND_SEQ_EVENT_PORT_CHANGE:
            NoteSetupChanged();
            // Inside the switch this continues the inner loop at its condition, so events buffered
            // behind the announcement are still handled.
            continue;
          case SND_SEQ_EVENT_PORT_SUBSCRIBED: case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
            continue;
          default: break;
        }
        const long len = snd_midi_event_decode(decoder_, bytes, sizeof bytes, ev);
        // Events with no MIDI form give an error or no bytes and are skipped.
        if (len <= 0) continue;
        Deliver(bytes, static_cast<std::size_t>(len), RealHostTimeNanos());
      } while (snd_seq_event_input_pending(seq_, 0) > 0);
    }
  }

  // Cuts one event's bytes into packets that share a stamp: a message of kMIDIPacketBytes + 3
  // bytes becomes a full packet and one of 3. A long system exclusive message therefore reaches
  // the read procedure in pieces, in order.
  static void Deliver(const unsigned char* bytes, std::size_t len, uint64_t stamp) {
    MIDIPacket packets[kDecodeBytes / kMIDIPacketBytes];
    std::size_t k = 0;
    for (std::size_t from = 0; from < len && k < std::size(packets); from += kMIDIPacketBytes) {
      MIDIPacket& p = packets[k++];
      p.timeStamp = stamp;
      p.length = static_cast<uint16_t>(std::min(kMIDIPacketBytes, len - from));
      std::copy_n(bytes + from, p.length, p.data);
    }
    DeliverInput(packets, k);
  }

  snd_seq_t* seq_;
  int client_ = -1;
  int queue_ = -1;
  int outPort_ = -1, inPort_ = -1;
  uint64_t queueZero_ = 0;
  snd_midi_event_t* encoder_ = nullptr;
  snd_midi_event_t* decoder_ = nullptr;
  EndpointRefs refs_;
  std::map<MIDIEndpointRef, snd_seq_addr_t> addresses_;
  // Written by the destructor and read by the reader thread, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace

bool AlsaBuilt() { return true; }

bool AlsaPresent() {
  snd_seq_t* seq = OpenSequencer();
  if (seq == nullptr) return false;
  snd_seq_close(seq);
  return true;
}

// Without a sequencer the null handle makes StartBackend report kMIDIServerFailed; if Start fails,
// the object's destructor closes the handle.
std::unique_ptr<MidiBackend> OpenAlsa(const std::string& clientName, OSStatus* status) {
  return StartBackend<AlsaBackend>(OpenSequencer(), status, clientName);
}

}  // namespace plat::midi_backend

#else

namespace plat::midi_backend {

bool AlsaBuilt() { return false; }
bool AlsaPresent() { return false; }
std::unique_ptr<MidiBackend> OpenAlsa(const std::string&, OSStatus* status) {
  return NoBackend(kMIDIServerFailed, status);
}

}  // namespace plat::midi_backend

#endif
