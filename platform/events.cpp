#include "platform/events.h"

#include <atomic>
#include <deque>

#include "platform/clock.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"

namespace plat {
namespace {

struct EventState {
  std::deque<Event> queue;
  bool buttonDown = false;
  Point mouse;
};

EventState& ev() {
  static EventState s;
  return s;
}

// A kind beyond the mask's 32 bits matches only the mask of every event.
bool Matches(const Event& e, uint32_t mask) {
  if (e.what >= 32) return mask == everyEvent;
  return (mask & MaskOf(static_cast<EventKind>(e.what))) != 0;
}

uint16_t ButtonBit() { return ev().buttonDown ? btnState : 0; }

// Posted from a signal handler: only a lock-free atomic may be touched there.
std::atomic<int> interruptsPosted{0};
static_assert(std::atomic<int>::is_always_lock_free);
int interruptsTaken = 0;   // main thread only

InputSource inputSource = nullptr;
bool inSource = false;   // the source posts events: it is never re-entered

// Hands the wait (or a poll) to the outside source: false when there is none.
bool AskSource(uint32_t waitTicks) {
  if (inputSource == nullptr) return false;
  if (inSource) return true;
  inSource = true;
  inputSource(waitTicks);
  inSource = false;
  return true;
}

}  // namespace

void PostEvent(const Event& e) {
  Event copy = e;
  copy.when = TickCount();
  ev().queue.push_back(std::move(copy));
}

bool EventAvail(uint32_t mask, Event* out) {
  for (const Event& e : ev().queue) {
    if (Matches(e, mask)) {
      if (out) *out = e;
      return true;
    }
  }
  return false;
}

bool GetNextEvent(uint32_t mask, Event* out) {
  auto& q = ev().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (Matches(*it, mask)) {
      Event e = std::move(*it);
      q.erase(it);
      if (e.what == mouseDown) ev().buttonDown = true;
      if (e.what == mouseUp) ev().buttonDown = false;
      if (e.what == mouseDown || e.what == mouseUp) ev().mouse = e.where;
      if (out) *out = std::move(e);
      return true;
    }
  }
  // A long task's poll also takes the front end's input, so that it can be stopped.
  if (inputSource != nullptr && !inSource && AskSource(0) && EventAvail(mask, nullptr)) return GetNextEvent(mask, out);
  if (out) {
    *out = Event{};
    out->when = TickCount();
    out->where = ev().mouse;
    out->modifiers = ButtonBit();
  }
  return false;
}

bool WaitNextEvent(uint32_t mask, Event* out, uint32_t sleepTicks) {
  // The MIDI set-up changes noted on the driver threads reach the program here, on
  // the main thread, as the host's run loop would deliver them.
  DeliverMIDINotifications();
  if (GetNextEvent(mask, out)) return true;
  // Nothing queued: the front end waits for its input; in virtual time the wait simply passes.
  if (!AskSource(sleepTicks)) WaitTicks(sleepTicks);
  return GetNextEvent(mask, out);
}

void FlushEvents(uint32_t mask) {
  auto& q = ev().queue;
  for (auto it = q.begin(); it != q.end();) {
    if (Matches(*it, mask)) it = q.erase(it);
    else ++it;
  }
}

std::size_t PendingEventCount() { return ev().queue.size(); }

void SetInputSource(InputSource source) { inputSource = source; }

bool HasInputSource() { return inputSource != nullptr; }

void PostKey(char c, uint16_t modifiers) {
  Event e;
  e.what = keyDown;
  e.message = static_cast<unsigned char>(c);
  e.modifiers = modifiers;
  e.where = ev().mouse;
  PostEvent(e);
}

void PostMouseDown(Point where, uint16_t modifiers) {
  Event e;
  e.what = mouseDown;
  e.where = where;
  e.modifiers = modifiers | btnState;
  // The button is down from now on: interrupt polls see it before the event is taken.
  ev().buttonDown = true;
  ev().mouse = where;
  PostEvent(e);
}

void PostMouseUp(Point where) {
  Event e;
  e.what = mouseUp;
  e.where = where;
  PostEvent(e);
}

void PostUpdate(uint32_t windowId) {
  Event e;
  e.what = updateEvt;
  e.message = windowId;
  PostEvent(e);
}

void PostActivate(uint32_t windowId, bool active) {
  Event e;
  e.what = activateEvt;
  e.message = windowId;
  e.modifiers = active ? activeFlag : 0;
  PostEvent(e);
}

void PostHighLevel(const HighLevel& h) {
  Event e;
  e.what = highLevelEvent;
  e.message = h.eventClass;
  e.high = h;
  PostEvent(e);
}

bool Button() { return ev().buttonDown; }
void SetButtonDown(bool down) { ev().buttonDown = down; }
bool StillDown() { return ev().buttonDown; }

namespace {

// Input scheduled on the virtual clock: time moves on to its date and it is
// delivered; false when none is left.
bool DeliverInputToCome() {
  uint64_t due = 0;
  if (!vmidi::NextScheduledInput(&due)) return false;
  const uint64_t now = Microseconds() * 1000u;
  if (due > now) AdvanceClock((due - now + 999u) / 1000u);
  vmidi::DeliverDueInput();
  return true;
}

}  // namespace

bool NoUserToWaitForKey(const std::string& text, char* key) {
  if (key != nullptr) *key = 0;
  if (CurrentClockMode() != ClockMode::Virtual) return false;
  if (DeliverInputToCome()) return false;
  Prompt p;
  p.kind = PromptKind::KeyWait;
  p.text = text;
  const Reply r = Ask(p);
  if (r.unanswered) return true;
  if (r.cancelled) return false;
  if (key != nullptr && !r.text.empty()) *key = r.text[0];
  return true;
}

bool NoUserToWaitFor(const std::string& text) {
  if (CurrentClockMode() != ClockMode::Virtual) return false;
  // Input to come ends the wait, or goes by it: time moves on to its date.
  if (DeliverInputToCome()) return false;
  Prompt p;
  p.kind = PromptKind::Alert;
  p.text = text;
  p.buttons = {"OK"};
  return !Ask(p).cancelled;
}
void WaitMouseUp() {
  GetNextEvent(MaskOf(mouseUp), nullptr);
  ev().buttonDown = false;
}
Point MousePosition() { return ev().mouse; }
void SetMousePosition(Point p) { ev().mouse = p; }

void PostInterrupt() { interruptsPosted.fetch_add(1, std::memory_order_relaxed); }

bool TakeInterrupt() {
  const int posted = interruptsPosted.load(std::memory_order_relaxed);
  if (posted <= interruptsTaken) return false;
  interruptsTaken = posted;
  return true;
}

int InterruptCount() { return interruptsPosted.load(std::memory_order_relaxed); }

}  // namespace plat
