#pragma once
// The event queue: mouse, keys with modifiers, update, activate and high-level
// events. Injection helpers post events that then take the program's real path.
// The mouse-button state is scriptable so that interrupt polls can be tested.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct Point {
  int16_t v = 0, h = 0;
};

// Event kinds.
enum EventKind : uint16_t {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  activateEvt = 8,
  osEvt = 15,
  highLevelEvent = 23,
};

// Event masks for the queue calls.
inline constexpr uint32_t everyEvent = 0xFFFFFFFF;
constexpr uint32_t MaskOf(EventKind k) { return 1u << k; }

// Modifier bits.
inline constexpr uint16_t activeFlag = 0x0001;
inline constexpr uint16_t btnState = 0x0080;
inline constexpr uint16_t cmdKey = 0x0100;
inline constexpr uint16_t shiftKey = 0x0200;
inline constexpr uint16_t alphaLock = 0x0400;
inline constexpr uint16_t optionKey = 0x0800;
inline constexpr uint16_t controlKey = 0x1000;

// A high-level (remote) event: its class and id, and a text or file parameters.
struct HighLevel {
  uint32_t eventClass = 0;
  uint32_t eventId = 0;
  std::string text;
  std::vector<std::string> files;
  bool remote = false;   // it came from another program over the remote-control socket
};

struct Event {
  uint16_t what = nullEvent;
  uint32_t message = 0;  // key: char code in the low byte; update/activate: the window id
  uint32_t when = 0;     // ticks
  Point where;
  uint16_t modifiers = 0;
  HighLevel high;        // for highLevelEvent only
};

void PostEvent(const Event& e);                      // appends to the queue, stamped now
bool GetNextEvent(uint32_t mask, Event* out);        // takes the first event of the mask
bool EventAvail(uint32_t mask, Event* out);          // looks without taking
bool WaitNextEvent(uint32_t mask, Event* out, uint32_t sleepTicks);  // waits up to sleepTicks
void FlushEvents(uint32_t mask);
std::size_t PendingEventCount();

// An outside source of input (an interactive front end). WaitNextEvent hands it the
// ticks it would wait, and it waits up to that long for its input, posting what
// arrives as events; a poll that finds the queue empty hands it 0 (take only what is
// ready). Null: none, the wait simply passes.
using InputSource = void (*)(uint32_t waitTicks);
void SetInputSource(InputSource source);
// A front end whose user answers is there: a wait for the user waits for it.
bool HasInputSource();

// Injection helpers.
void PostKey(char c, uint16_t modifiers = 0);
void PostMouseDown(Point where, uint16_t modifiers = 0);   // presses the button too
void PostMouseUp(Point where);                            // releases it
void PostUpdate(uint32_t windowId);
void PostActivate(uint32_t windowId, bool active);
void PostHighLevel(const HighLevel& h);

// The mouse button.
bool Button();                   // is the button down now
void SetButtonDown(bool down);   // scripted state for tests and front ends
bool StillDown();                // still down since the last mouse-down
// A wait that only the user can end (a click, or input that did not come): on the
// virtual clock (tests and batch runs) nobody holds the button, so the responder is
// told of the wait, as an alert of its text (Mac Roman); its answer is the click, and
// true is returned: the wait ends as the click would end it. A cancelled answer
// (nobody clicked yet) gives false, as the real clock always does: the caller goes on
// reading the button. No wait of a batch run hangs.
bool NoUserToWaitFor(const std::string& text);
// The same for a wait that a typed key may end as well: with no input to come, the
// responder is asked for the key (a key wait of text). True when the wait ends, with
// *key the key typed, or 0 when it ended as a click (nobody answered); false while it
// goes on, as on the real clock.
bool NoUserToWaitForKey(const std::string& text, char* key);
void WaitMouseUp();              // returns at once unless the button is held
Point MousePosition();
void SetMousePosition(Point p);

// The interrupt request of a terminal (Ctrl-C): a signal handler posts it with one
// atomic step and nothing else; the interrupt poll of long tasks takes each posting once.
void PostInterrupt();
bool TakeInterrupt();            // a posting not taken yet: it is taken
int InterruptCount();            // the postings since start, taken or not

}  // namespace plat
