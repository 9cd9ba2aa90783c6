/*
 * Routes each high-level event either to a waiting script or to the handler installed for its
 * class and id. The handler table, the awaited event, the last result and the pump are state of
 * the whole process without locks, so everything here belongs on one thread.
 */
#include "platform/remote_events.h"

#include <map>
#include <utility>

namespace plat {
namespace {

std::map<std::pair<uint32_t, uint32_t>, AEEventHandler>& handlers() {
  static std::map<std::pair<uint32_t, uint32_t>, AEEventHandler> table;
  return table;
}

int LastResult = 0;
void (*Pump)(int) = nullptr;

struct Awaited {
  bool on = false, came = false;
  uint32_t eventClass = 0, eventId = 0;
};
Awaited awaited;

}  // namespace

void AEInstallEventHandler(uint32_t eventClass, uint32_t eventId, AEEventHandler handler) {
  if (handler == nullptr) handlers().erase({eventClass, eventId});
  else handlers()[{eventClass, eventId}] = handler;
}

void AERemoveAllEventHandlers() { handlers().clear(); }

int AEProcessAppleEvent(const Event& e) {
  LastResult = errAEEventNotHandled;
  if (e.what != highLevelEvent) return LastResult;
  // The wait is tested before the table, so it wins over an installed handler. It stays on after a
  // match: further events of that kind are consumed too until StopAwaitingAppleEvent.
  if (awaited.on && e.high.eventClass == awaited.eventClass && e.high.eventId == awaited.eventId) {
    awaited.came = true;
    LastResult = 0;
    return LastResult;
  }
  const auto it = handlers().find({e.high.eventClass, e.high.eventId});
  if (it == handlers().end()) return LastResult;
  const int r = it->second(e.high);
  // Stored after the handler returns, so an event that the handler itself processed meanwhile
  // doesn't leave its own result here.
  LastResult = r;
  return r;
}

int LastAppleEventResult() { return LastResult; }

void SetRemotePump(void (*pump)(int)) { Pump = pump; }

void PumpRemoteEvents(int waitMs) {
  if (Pump != nullptr) Pump(waitMs);
}

bool RemoteEventsCanCome() { return Pump != nullptr; }

void AwaitAppleEvent(uint32_t eventClass, uint32_t eventId) { awaited = Awaited{true, false, eventClass, eventId}; }
void StopAwaitingAppleEvent() { awaited = Awaited{}; }
bool AwaitedAppleEventCame() { return awaited.on && awaited.came; }

void PostAppleEvent(uint32_t eventClass, uint32_t eventId, const std::vector<std::string>& files,
                    const std::string& text) {
  HighLevel h;
  h.eventClass = eventClass;
  h.eventId = eventId;
  h.files = files;
  h.text = text;
  PostHighLevel(h);
}

}  // namespace plat
