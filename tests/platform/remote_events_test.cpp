/*
 * Checks how Apple events travel from being posted to being handled: a test installs handlers by
 * class and id, posts events, takes them from the queue with GetNextEvent and hands them to
 * AEProcessAppleEvent, whose result is the handler's own or errAEEventNotHandled. Results are
 * matched to posts by their order in the queue. The queue and the handlers are shared by the whole
 * process, so the fixture clears both before each test. Handlers get only the event, which is why
 * they leave their trace in a global string.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/events.h"
#include "platform/remote_events.h"

namespace {

std::string gSeen;

int Record(const plat::HighLevel& e) {
  gSeen += e.text;
  for (const std::string& f : e.files) gSeen += "[" + f + "]";
  return 0;
}

// A code of its own, so that a handler's refusal can be told from there being no handler.
int Refuse(const plat::HighLevel&) { return -43; }

class RemoteEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::FlushEvents(plat::everyEvent);
    plat::AERemoveAllEventHandlers();
    gSeen.clear();
  }
  void TearDown() override { plat::AERemoveAllEventHandlers(); }
  static plat::Event Next() {
    plat::Event e;
    // A function that returns a value cannot use the fatal ASSERT macros, so an empty queue is
    // reported here and the test goes on with a default event.
    EXPECT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
    return e;
  }
};

TEST_F(RemoteEvents, EachEventGoesToTheHandlerOfItsClassAndId) {
  // The first character lands in the highest byte: 'a' is 0x61, 'e' 0x65, 'v' 0x76, 't' 0x74.
  EXPECT_EQ(plat::FourCharCode("aevt"), 0x61657674u);
  plat::AEInstallEventHandler(plat::FourCharCode("aevt"), plat::FourCharCode("odoc"), Record);
  plat::AEInstallEventHandler(plat::FourCharCode("Wox0"), plat::FourCharCode("scln"), Refuse);
  plat::PostAppleEvent(plat::FourCharCode("aevt"), plat::FourCharCode("odoc"), {"/a", "/b"}, "two");
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("scln"));
  plat::PostAppleEvent(plat::FourCharCode("aevt"), plat::FourCharCode("quit"));
  plat::Event e = Next();
  EXPECT_EQ(e.what, plat::highLevelEvent);
  EXPECT_EQ(plat::AEProcessAppleEvent(e), 0);
  EXPECT_EQ(gSeen, "two[/a][/b]");
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), -43);
  // No handler for the class and id, or an event of another kind: not handled.
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), plat::errAEEventNotHandled);
  plat::PostKey('x');
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), plat::errAEEventNotHandled);
  // Installing again replaces; a null handler removes.
  plat::AEInstallEventHandler(plat::FourCharCode("Wox0"), plat::FourCharCode("scln"), Record);
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("scln"), {}, "line");
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), 0);
  EXPECT_EQ(gSeen, "two[/a][/b]line");
  plat::AEInstallEventHandler(plat::FourCharCode("Wox0"), plat::FourCharCode("scln"), nullptr);
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("scln"));
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), plat::errAEEventNotHandled);
}

// While an event is awaited, it ends the wait in place of running its handler; the
// others run as ever, and once the wait is over it runs again.
TEST_F(RemoteEvents, AnAwaitedEventIsTakenByTheWait) {
  plat::AEInstallEventHandler(plat::FourCharCode("Wox0"), plat::FourCharCode("play"), Record);
  plat::AEInstallEventHandler(plat::FourCharCode("Wox0"), plat::FourCharCode("beep"), Refuse);
  plat::AwaitAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("play"));
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("beep"));
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), -43);
  // An event of the same class but another id went to its handler and left the wait open.
  EXPECT_FALSE(plat::AwaitedAppleEventCame());
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("play"), {}, "C4");
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), 0);
  EXPECT_TRUE(plat::AwaitedAppleEventCame());
  EXPECT_EQ(gSeen, "");
  plat::StopAwaitingAppleEvent();
  // Stopping clears the mark that the event came, as well as the wait.
  EXPECT_FALSE(plat::AwaitedAppleEventCame());
  plat::PostAppleEvent(plat::FourCharCode("Wox0"), plat::FourCharCode("play"), {}, "C4");
  EXPECT_EQ(plat::AEProcessAppleEvent(Next()), 0);
  EXPECT_EQ(gSeen, "C4");
  EXPECT_FALSE(plat::RemoteEventsCanCome());
}

}  // namespace
