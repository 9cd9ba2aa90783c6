/*
 * Tests the event queue, the mouse button state and the tick clock, on virtual time so that tick
 * counts can be compared exactly. Queue, button and clock belong to the plat namespace and outlast
 * a test, so the fixture resets them before each one. The tests post events and take them back by
 * mask, and read the button and the clock between the steps.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/events.h"

namespace {

class PlatformEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock();
    plat::FlushEvents(plat::everyEvent);
    plat::SetButtonDown(false);
  }
};

TEST_F(PlatformEvents, QueueTakesByMaskInOrder) {
  plat::PostKey('a', plat::cmdKey);
  plat::PostUpdate(7);
  plat::PostKey('b');
  plat::Event e;
  // The update is taken from behind the 'a' key, which keeps its place at the head of the queue.
  ASSERT_TRUE(plat::GetNextEvent(plat::MaskOf(plat::updateEvt), &e));
  EXPECT_EQ(e.message, 7u);
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
  EXPECT_EQ(e.what, plat::keyDown);
  EXPECT_EQ(e.message & 0xFF, static_cast<uint32_t>('a'));
  EXPECT_TRUE(e.modifiers & plat::cmdKey);
  plat::FlushEvents(plat::MaskOf(plat::keyDown));
  EXPECT_FALSE(plat::GetNextEvent(plat::everyEvent, &e));
  // A take that finds nothing still writes the event, as a nullEvent.
  EXPECT_EQ(e.what, plat::nullEvent);

  // An event of a kind no mask bit stands for is taken only by the mask of every event.
  plat::Event odd;
  odd.what = 40;
  plat::PostEvent(odd);
  EXPECT_FALSE(plat::EventAvail(plat::MaskOf(plat::keyDown) | plat::MaskOf(plat::mouseDown), nullptr));
  plat::FlushEvents(plat::MaskOf(plat::keyDown));
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
  EXPECT_EQ(e.what, 40);
}

TEST_F(PlatformEvents, MouseButtonFollowsClicks) {
  plat::PostMouseDown({100, 50});
  EXPECT_TRUE(plat::Button());   // seen by a poll before the event is taken
  plat::PostMouseUp({100, 50});
  plat::Event e;
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
  EXPECT_EQ(e.what, plat::mouseDown);
  // The vertical coordinate comes first in the braces.
  EXPECT_EQ(e.where.v, 100);
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
  EXPECT_FALSE(plat::Button());
  plat::SetButtonDown(true);
  EXPECT_TRUE(plat::StillDown());
  // No mouse-up is queued here, so the wait has to end by itself.
  plat::WaitMouseUp();
  EXPECT_FALSE(plat::Button());
}

TEST_F(PlatformEvents, HighLevelEventsCarryTheirParameters) {
  plat::HighLevel h;
  h.eventClass = 0x576F7830;  // 'Wox0'
  h.eventId = 0x73636C6E;
  h.text = "Produce items";
  plat::PostHighLevel(h);
  plat::Event e;
  ASSERT_TRUE(plat::GetNextEvent(plat::MaskOf(plat::highLevelEvent), &e));
  EXPECT_EQ(e.high.eventId, h.eventId);
  EXPECT_EQ(e.high.text, "Produce items");
}

TEST_F(PlatformEvents, VirtualTimeMovesOnlyWhenWaiting) {
  EXPECT_EQ(plat::TickCount(), 0u);
  plat::WaitTicks(60);
  // 60 ticks make one second.
  EXPECT_EQ(plat::Microseconds(), 1000000u);
  plat::Event e;
  EXPECT_FALSE(plat::WaitNextEvent(plat::everyEvent, &e, 30));
  // With nothing queued the whole wait passes: 60 + 30 = 90.
  EXPECT_EQ(plat::TickCount(), 90u);
  plat::PostKey('x');
  EXPECT_TRUE(plat::WaitNextEvent(plat::everyEvent, &e, 30));
  EXPECT_EQ(plat::TickCount(), 90u);   // an event ends the wait at once
}

}  // namespace
