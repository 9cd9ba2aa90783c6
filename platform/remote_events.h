#pragma once
// Remote (high-level) events: the handlers an application installs for an event
// class and id, and the dispatch of a high-level event of the queue to its handler.
// The events themselves are those of platform/events.h (HighLevel).

#include <cstdint>

#include "platform/events.h"

namespace plat {

// A handler: the event, then an OS error code (0 for success) that the sender gets.
using AEEventHandler = int (*)(const HighLevel& event);

inline constexpr int errAEEventNotHandled = -1708;

// The four-character code of a class or id ("aevt", "odoc").
constexpr uint32_t FourCharCode(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

// Installs (or replaces) the handler of the class and id; a null handler removes it.
void AEInstallEventHandler(uint32_t eventClass, uint32_t eventId, AEEventHandler handler);
void AERemoveAllEventHandlers();   // start-up again begins from none
// Runs the handler of a high-level event: its result, or errAEEventNotHandled when
// none is installed for the event's class and id (and for an event of another kind).
int AEProcessAppleEvent(const Event& e);
int LastAppleEventResult();   // what the handler of the last event processed returned

// The remote events that another program sends while a task runs reach it through
// the pump, which the program's poll of high-level events turns (a null pump: none).
// The pump is given how long it may wait for an event (0: it looks without waiting).
void SetRemotePump(void (*pump)(int waitMs));
void PumpRemoteEvents(int waitMs = 0);
bool RemoteEventsCanCome();   // a pump is set: a session serves the socket

// The event a wait of a script awaits: while one is awaited, an event of its class and
// id given to AEProcessAppleEvent ends the wait (which consumes it) in place of running
// its handler; the sender gets 0.
void AwaitAppleEvent(uint32_t eventClass, uint32_t eventId);
void StopAwaitingAppleEvent();
bool AwaitedAppleEventCame();

// Injection: posts a high-level event of that class and id, with files or a text.
void PostAppleEvent(uint32_t eventClass, uint32_t eventId, const std::vector<std::string>& files = {},
                    const std::string& text = "");

}  // namespace plat
