#pragma once
// A MIDI client of a test's own with one input port, on JACK or on the ALSA sequencer,
// that notes every message it receives with its host time (ns, the clock of
// plat::RealHostTimeNanos): JACK's time of the frame it came at, or, on ALSA, the
// moment the sequencer handed it over. Header-only, so that the benchmarks take it too.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/jack_graph_lock.h"
#include "platform/midi_endpoints.h"

#if defined(QM_HAVE_JACK)
#include <jack/jack.h>
#include <jack/midiport.h>
#endif
#if defined(QM_HAVE_ALSA)
#include <alsa/asoundlib.h>
#include <poll.h>
#endif

class MidiCapture {
 public:
  struct Event {
    uint64_t host = 0;
    uint8_t bytes[3] = {};
    std::size_t size = 0;   // up to 3 bytes are kept
  };

  virtual ~MidiCapture() = default;
  MidiCapture(const MidiCapture&) = delete;
  MidiCapture& operator=(const MidiCapture&) = delete;

  // The input port's name as the back end lists it ("client:port").
  const std::string& PortName() const { return portName_; }
  std::size_t Count() const { return count_.load(std::memory_order_acquire); }
  std::vector<Event> Events() const { return std::vector<Event>(events_.get(), events_.get() + Count()); }
  std::size_t Overflowed() const { return overflowed_.load(); }   // messages past the capacity

 protected:
  explicit MidiCapture(std::size_t capacity) : events_(std::make_unique<Event[]>(capacity)), max_(capacity) {}

  // The capture's own thread, one only.
  void Note(uint64_t host, const uint8_t* bytes, std::size_t size) {
    const std::size_t k = count_.load(std::memory_order_relaxed);
    if (k >= max_) {
      overflowed_.fetch_add(1);
      return;
    }
    Event& e = events_[k];
    e.host = host;
    e.size = std::min<std::size_t>(size, 3);
    std::memcpy(e.bytes, bytes, e.size);
    count_.store(k + 1, std::memory_order_release);
  }

  std::string portName_;

 private:
  std::unique_ptr<Event[]> events_;
  std::size_t max_;
  std::atomic<std::size_t> count_{0};
  std::atomic<std::size_t> overflowed_{0};
};

#if defined(QM_HAVE_JACK)

// A client with one MIDI port, whose procedure runs each cycle; changed under the
// graph lock, as the back end changes the graph.
struct JackPortClient {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;

  ~JackPortClient() {
    const plat::JackGraphLock lock;
    if (client != nullptr) jack_client_close(client);
  }
  bool Open(const std::string& name, const char* portName, unsigned long flags, JackProcessCallback process,
            void* arg) {
    const plat::JackGraphLock lock;
    jack_status_t status;
    client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr) return false;
    port = jack_port_register(client, portName, JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (port == nullptr) return false;
    jack_set_process_callback(client, process, arg);
    return jack_activate(client) == 0;
  }
};

class JackCapture : public MidiCapture {
 public:
  explicit JackCapture(std::size_t capacity) : MidiCapture(capacity) {}

  bool Open(const std::string& name) {
    if (!jack_.Open(name, "in", JackPortIsInput, &JackCapture::Process, this)) return false;
    portName_ = jack_port_name(jack_.port);
    return true;
  }

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<JackCapture*>(arg);
    void* buf = jack_port_get_buffer(self->jack_.port, n);
    const jack_nframes_t start = jack_last_frame_time(self->jack_.client);
    const int64_t jackNow = static_cast<int64_t>(jack_get_time());
    const int64_t hostNow = static_cast<int64_t>(plat::RealHostTimeNanos());
    const uint32_t events = jack_midi_get_event_count(buf);
    for (uint32_t i = 0; i < events; ++i) {
      jack_midi_event_t ev;
      if (jack_midi_event_get(&ev, buf, i) != 0) continue;
      const int64_t at = static_cast<int64_t>(jack_frames_to_time(self->jack_.client, start + ev.time));
      self->Note(static_cast<uint64_t>(hostNow - (jackNow - at) * 1000), ev.buffer, ev.size);
    }
    return 0;
  }

  JackPortClient jack_;   // last: closed first, before what its procedure reads
};

#endif

#if defined(QM_HAVE_ALSA)

class AlsaCapture : public MidiCapture {
 public:
  explicit AlsaCapture(std::size_t capacity) : MidiCapture(capacity) {}
  ~AlsaCapture() override {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (decoder_ != nullptr) snd_midi_event_free(decoder_);
    if (seq_ != nullptr) snd_seq_close(seq_);
  }

  bool Open(const std::string& name) {
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, 0) < 0) {
      seq_ = nullptr;
      return false;
    }
    snd_seq_set_client_name(seq_, name.c_str());
    const int port = snd_seq_create_simple_port(seq_, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0 || snd_midi_event_new(256, &decoder_) < 0) return false;
    snd_midi_event_no_status(decoder_, 1);
    portName_ = name + ":in";
    reader_ = std::thread([this] { Read(); });
    return true;
  }

 private:
  void Read() {
    const int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
    if (n <= 0) return;
    std::vector<pollfd> fds(static_cast<std::size_t>(n));
    snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned int>(n), POLLIN);
    unsigned char bytes[256];
    while (!stop_) {
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      do {
        snd_seq_event_t* ev = nullptr;
        if (snd_seq_event_input(seq_, &ev) < 0 || ev == nullptr) break;
        const uint64_t host = plat::RealHostTimeNanos();
        const long len = snd_midi_event_decode(decoder_, bytes, sizeof bytes, ev);
        if (len > 0) Note(host, bytes, static_cast<std::size_t>(len));
      } while (snd_seq_event_input_pending(seq_, 0) > 0);
    }
  }

  snd_seq_t* seq_ = nullptr;
  snd_midi_event_t* decoder_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

#endif

// A capture client on the back end, joined as `name`; null where that MIDI system is
// absent (or not built).
inline std::unique_ptr<MidiCapture> OpenMidiCapture(plat::MidiBackendKind kind, const std::string& name,
                                                    std::size_t capacity) {
#if defined(QM_HAVE_JACK)
  // Its own client is the look for a server (and libjack's complaints without one are
  // kept quiet, as the back end keeps them).
  if (kind == plat::MidiBackendKind::Jack) {
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    auto c = std::make_unique<JackCapture>(capacity);
    if (c->Open(name)) return c;
  }
#endif
#if defined(QM_HAVE_ALSA)
  if (kind == plat::MidiBackendKind::Alsa && plat::MidiBackendPresent(kind)) {
    auto c = std::make_unique<AlsaCapture>(capacity);
    if (c->Open(name)) return c;
  }
#endif
  (void)kind;
  (void)name;
  (void)capacity;
  return nullptr;
}

#if defined(QM_HAVE_JACK)

// A JACK client of a test's own with one MIDI output port, which sends the messages it
// is given in its next cycle.
class JackSource {
 public:
  bool Open(const std::string& name) {
    if (!jack_.Open(name, "out", JackPortIsOutput, &JackSource::Process, this)) return false;
    portName_ = jack_port_name(jack_.port);
    return true;
  }
  const std::string& PortName() const { return portName_; }
  // The messages of up to 3 bytes each, sent in the next cycle; false while the
  // previous ones are not gone yet.
  bool Send(const std::vector<std::vector<uint8_t>>& messages) {
    if (pending_.load(std::memory_order_acquire)) return false;
    messages_ = messages;
    pending_.store(true, std::memory_order_release);
    return true;
  }
  bool Sent() const { return !pending_.load(std::memory_order_acquire); }

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<JackSource*>(arg);
    void* buf = jack_port_get_buffer(self->jack_.port, n);
    jack_midi_clear_buffer(buf);
    if (!self->pending_.load(std::memory_order_acquire)) return 0;
    jack_nframes_t at = 0;
    for (const std::vector<uint8_t>& m : self->messages_)
      jack_midi_event_write(buf, at < n ? at++ : n - 1, m.data(), m.size());
    self->pending_.store(false, std::memory_order_release);
    return 0;
  }

  std::string portName_;
  std::vector<std::vector<uint8_t>> messages_;
  std::atomic<bool> pending_{false};
  JackPortClient jack_;   // last: closed first
};

#endif
