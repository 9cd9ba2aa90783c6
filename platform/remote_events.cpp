#include "platform/remote_events.h"

#include <map>
#include <utility>

namespace plat {
namespace {

std::map<std::pair<uint32_t, uint32_t>, AEEventHandler>& handlers() {
  static std::map<std::pair<uint32_t, uint32_t>, AEEventHandler> table;
  return table;
}

}  // namespace

void AEInstallEventHandler(uint32_t eventClass, uint32_t eventId, AEEventHandler handler) {
  if (handler == nullptr) handlers().erase({eventClass, eventId});
  else handlers()[{eventClass, eventId}] = handler;
}

void AERemoveAllEventHandlers() { handlers().clear(); }

int AEProcessAppleEvent(const Event& e) {
  if (e.what != highLevelEvent) return errAEEventNotHandled;
  const auto it = handlers().find({e.high.eventClass, e.high.eventId});
  if (it == handlers().end()) return errAEEventNotHandled;
  return it->second(e.high);
}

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
