/*
 * Keeps an in-memory set of MIDI endpoints in one process-wide World, which the back end at the
 * top of the stack and the vmidi functions both work on. Output stays on the calling thread: Send
 * checks the endpoint, tells the observer and appends to a log. Input is queued as jobs that a
 * lazily started thread hands to DeliverInput, provided the port is open and the source connected
 * when the job is taken. Scheduled input joins that same queue once a poll finds it due.
 * Endpoints, log and failures have no lock, so they must be touched from the main thread only.
 */
#include "platform/midi_virtual.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/midi_backend.h"

namespace plat {
namespace {

struct VirtualEndpoint {
  MIDIEndpointRef ref = 0;
  bool source = false;
  int32_t uniqueID = 0;
  std::string name;
};

// One job becomes one DeliverInput call. The source is used only to check the connection; it is
// not passed on with the packets.
struct InputJob {
  MIDIEndpointRef source = 0;
  std::vector<MIDIPacket> packets;
};

// The virtual MIDI system. Endpoints, the sent log and the failures belong to the
// main thread; the input jobs and the connections are shared with the driver thread
// under the mutex.
// Set once the world is destroyed at exit: a back end destroyed after it has nothing
// left to quiesce (the driver thread is joined) and must not touch it.
bool gWorldGone = false;

class World {
 public:
  // stop_ is set under the mutex so that the driver can't miss it between testing its condition
  // and going to sleep. Jobs still queued at that point are dropped, while a delivery under way is
  // finished before the join returns.
  ~World() {
    gWorldGone = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  std::vector<VirtualEndpoint> endpoints;
  std::vector<vmidi::SentMessage> sent;
  std::function<void(const vmidi::SentMessage&)> observer;
  // Calls still to fail, indexed by vmidi::Operation: the six slots match its six enumerators, so
  // a new operation needs a larger array.
  int failures[6] = {};
  unsigned next = 0;
  // Input due at a host date, main thread only, in the order it was scheduled.
  struct Scheduled {
    MIDIEndpointRef source;
    std::vector<uint8_t> bytes;
    uint64_t dueNs;
  };
  std::deque<Scheduled> scheduled;
  midi_backend::EndpointRefs refs;

  // The pointer goes into the endpoints vector, so it is good only until an endpoint is added or
  // removed.
  VirtualEndpoint* Find(MIDIEndpointRef ref) {
    for (VirtualEndpoint& e : endpoints)
      if (e.ref == ref) return &e;
    return nullptr;
  }

  // Each call uses up one pending failure: after FailNext(op, 2) the next two calls return true
  // and the third false. Asking therefore changes the state, so ask once per operation.
  bool Fails(vmidi::Operation op) {
    int& n = failures[static_cast<int>(op)];
    if (n <= 0) return false;
    --n;
    return true;
  }

  void Post(InputJob job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The thread starts with the first job. Run begins by taking the mutex held here, so it
      // can't look at the queue before the job is in it.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  // An empty queue isn't enough, since the last job leaves it before it is delivered; busy_ covers
  // that gap. Calling this from the read procedure would never return, because busy_ stays true
  // until that procedure is done.
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

  // Nothing more reaches the read procedure once this returns.
  void Quiesce() {
    // Clearing the queue and the connections first leaves at most the one delivery already under
    // way to wait for.
    std::unique_lock<std::mutex> lock(mutex_);
    jobs_.clear();
    connected_.clear();
    inputOpen_ = false;
    idle_.wait(lock, [this] { return !busy_; });
  }

  void SetInputOpen(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    inputOpen_ = open;
  }
  void Connect(MIDIEndpointRef src, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on) connected_.insert(src);
    else connected_.erase(src);
  }
  bool Connected(MIDIEndpointRef src) {
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_.count(src) != 0;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      InputJob job = std::move(jobs_.front());
      jobs_.pop_front();
      // Decided when the job is taken, not when it was posted: a source disconnected in between
      // gets its job discarded, and one connected in between gets it delivered.
      const bool deliver = inputOpen_ && connected_.count(job.source) != 0;
      busy_ = true;
      // The mutex isn't recursive, so delivery runs without it; otherwise a read procedure that
      // posts input or asks for a connection would deadlock.
      lock.unlock();
      if (deliver) midi_backend::DeliverInput(job.packets.data(), job.packets.size());
      lock.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<InputJob> jobs_;
  std::set<MIDIEndpointRef> connected_;
  bool inputOpen_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

World& world() {
  static World w;
  return w;
}

MIDIEndpointRef Add(const std::string& name, int32_t uniqueID, bool source) {
  World& w = world();
  VirtualEndpoint e;
  // The key comes from a counter, not the name, so two endpoints of the same name have different
  // keys, such as virtual#1 and virtual#2.
  e.ref = w.refs.RefFor("virtual#" + std::to_string(++w.next));
  e.source = source;
  e.uniqueID = uniqueID != 0 ? uniqueID : UniqueIDFromName(name);
  e.name = name;
  w.endpoints.push_back(e);
  midi_backend::NoteSetupChanged();
  return e.ref;
}

class VirtualBackend : public midi_backend::MidiBackend {
 public:
  ~VirtualBackend() override {
    if (!gWorldGone) world().Quiesce();
  }

  OSStatus CreateOutputPort(const std::string&) override {
    return world().Fails(vmidi::Operation::OutputPort) ? kMIDIForcedFailure : 0;
  }
  OSStatus CreateInputPort(const std::string&) override {
    if (world().Fails(vmidi::Operation::InputPort)) return kMIDIForcedFailure;
    world().SetInputOpen(true);
    return 0;
  }
  std::vector<midi_backend::Endpoint> Sources() override { return List(true); }
  std::vector<midi_backend::Endpoint> Destinations() override { return List(false); }
  OSStatus Connect(MIDIEndpointRef source) override {
    const VirtualEndpoint* e = world().Find(source);
    if (e == nullptr || !e->source) return kMIDIUnknownEndpoint;
    // Tested after the endpoint check, so a call with an unknown source doesn't use up a pending
    // failure.
    if (world().Fails(vmidi::Operation::Connect)) return kMIDIForcedFailure;
    world().Connect(source, true);
    return 0;
  }
  OSStatus Disconnect(MIDIEndpointRef source) override {
    // RemoveEndpoint also drops the connection, so disconnecting a source that was already removed
    // reports an unknown endpoint.
    if (!world().Connected(source)) return kMIDIUnknownEndpoint;
    world().Connect(source, false);
    return 0;
  }
  OSStatus Send(MIDIEndpointRef destination, const MIDIPacket& packet) override {
    World& w = world();
    const VirtualEndpoint* e = w.Find(destination);
    if (e == nullptr || e->source) return kMIDIUnknownEndpoint;
    if (w.Fails(vmidi::Operation::Send)) return kMIDIForcedFailure;
    vmidi::SentMessage m;
    m.destination = destination;
    m.timeStamp = packet.timeStamp;
    m.bytes.assign(packet.data, packet.data + packet.length);
    // The observer runs before the message joins the log, so Sent() called from it doesn't include
    // this message yet. The message is moved away right after, so an observer that wants to keep
    // it must copy it.
    if (w.observer) w.observer(m);
    w.sent.push_back(std::move(m));
    return 0;
  }
  // The packets go through DeliverInput on the driver thread while DeliverDueInput waits, so none
  // are left to hand over here.
  std::size_t TakeInput() override {
    vmidi::DeliverDueInput();
    return 0;
  }
  OSStatus Flush(MIDIEndpointRef destination) override {
    World& w = world();
    if (w.Fails(vmidi::Operation::Flush)) return kMIDIForcedFailure;
    const uint64_t now = HostTimeNanos();
    // Only messages dated after now are marked, and they stay in the log: with now at 100, one
    // stamped 100 counts as played and one stamped 101 as flushed.
    for (vmidi::SentMessage& m : w.sent)
      if (m.destination == destination && m.timeStamp > now) m.flushed = true;
    return 0;
  }

 private:
  static std::vector<midi_backend::Endpoint> List(bool sources) {
    std::vector<midi_backend::Endpoint> out;
    for (const VirtualEndpoint& e : world().endpoints)
      if (e.source == sources) out.push_back({e.ref, e.uniqueID, e.name});
    return out;
  }
};

}  // namespace

namespace midi_backend {

std::unique_ptr<MidiBackend> OpenVirtual(const std::string&, OSStatus* status) {
  if (world().Fails(vmidi::Operation::SignIn)) return NoBackend(kMIDIForcedFailure, status);
  return std::make_unique<VirtualBackend>();
}

}  // namespace midi_backend

namespace vmidi {

MIDIEndpointRef AddSource(const std::string& name, int32_t uniqueID) { return Add(name, uniqueID, true); }
MIDIEndpointRef AddDestination(const std::string& name, int32_t uniqueID) { return Add(name, uniqueID, false); }

bool RemoveEndpoint(MIDIEndpointRef endpoint) {
  World& w = world();
  auto it = std::find_if(w.endpoints.begin(), w.endpoints.end(),
                         [endpoint](const VirtualEndpoint& e) { return e.ref == endpoint; });
  if (it == w.endpoints.end()) return false;
  w.endpoints.erase(it);
  // Jobs of this source still in the queue are then discarded when the driver reaches them.
  w.Connect(endpoint, false);
  midi_backend::NoteSetupChanged();
  return true;
}

bool RenameEndpoint(MIDIEndpointRef endpoint, const std::string& name) {
  VirtualEndpoint* e = world().Find(endpoint);
  if (e == nullptr) return false;
  e->name = name;
  midi_backend::NoteSetupChanged();
  return true;
}

bool InjectInput(MIDIEndpointRef source, const std::vector<uint8_t>& bytes, uint64_t stampNs) {
  std::vector<MIDIPacket> packets;
  // The last packet takes what is left: kMIDIPacketBytes + 1 bytes make a full packet and one of a
  // single byte. No bytes make no packets, which InjectPackets refuses.
  for (std::size_t at = 0; at < bytes.size(); at += kMIDIPacketBytes) {
    MIDIPacket p;
    p.timeStamp = stampNs;
    p.length = static_cast<uint16_t>(std::min(kMIDIPacketBytes, bytes.size() - at));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), p.length, p.data);
    packets.push_back(p);
  }
  return InjectPackets(source, packets);
}

bool InjectPackets(MIDIEndpointRef source, const std::vector<MIDIPacket>& packets) {
  const VirtualEndpoint* e = world().Find(source);
  if (e == nullptr || !e->source || packets.empty()) return false;
  world().Post(InputJob{source, packets});
  return true;
}

void WaitForInput() { world().WaitIdle(); }

bool ScheduleInput(MIDIEndpointRef source, const std::vector<uint8_t>& bytes, uint64_t dueNs) {
  const VirtualEndpoint* e = world().Find(source);
  if (e == nullptr || !e->source || bytes.empty()) return false;
  world().scheduled.push_back({source, bytes, dueNs});
  return true;
}

bool NextScheduledInput(uint64_t* p_dueNs) {
  const World& w = world();
  if (w.scheduled.empty()) return false;
  if (p_dueNs != nullptr) *p_dueNs = w.scheduled.front().dueNs;
  return true;
}

// With entries due at 100, 200 and 300 and now at 250, the first two are injected, stamped 100 and
// 200 rather than 250, and the third stays. The clock is read once, so entries falling due during
// the loop wait for the next poll.
std::size_t DeliverDueInput() {
  World& w = world();
  std::size_t n = 0;
  const uint64_t now = HostTimeNanos();
  while (!w.scheduled.empty() && w.scheduled.front().dueNs <= now) {
    const World::Scheduled due = std::move(w.scheduled.front());
    w.scheduled.pop_front();
    InjectInput(due.source, due.bytes, due.dueNs);
    ++n;
  }
  // In the queue before the poll that found them due goes on.
  if (n > 0) w.WaitIdle();
  return n;
}
bool IsConnected(MIDIEndpointRef source) { return world().Connected(source); }

// Returns a copy, which later sends and flushes don't change.
std::vector<SentMessage> Sent() { return world().sent; }
void ClearSent() { world().sent.clear(); }
void SetSendObserver(std::function<void(const SentMessage&)> observer) { world().observer = std::move(observer); }

void FailNext(Operation op, int times) { world().failures[static_cast<int>(op)] = times; }

void Reset() {
  World& w = world();
  // Jobs already posted are delivered, not dropped, before the state they were made from is
  // cleared.
  w.WaitIdle();
  // As a fresh process has it: the references start again, so that the keys of the
  // endpoints made before are freed too.
  w.endpoints = {};
  w.sent = {};
  w.scheduled = {};
  w.observer = nullptr;
  for (int& f : w.failures) f = 0;
  // The references and the counter go back together, so the next endpoint added is virtual#1 in an
  // empty table.
  w.refs = midi_backend::EndpointRefs{};
  w.next = 0;
}

}  // namespace vmidi
}  // namespace plat
