#include "tests/support/qm_test.h"

#include "app/run_state.h"
#include "app/startup.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/windows.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/macroman.h"

void QmTest::SetUp() {
  plat::SetResponder(&responder);
  plat::UseVirtualClock();
  Restart();
}

void QmTest::Restart() {
  plat::ReleaseAllBlocks();
  plat::FlushEvents(plat::everyEvent);
  plat::SetButtonDown(false);
  ASSERT_EQ(Inits(), OK);
  InitOn = 0;   // as the start-up does when the event loop begins
  // Tests start with empty Message and Info windows; the lines start-up shows in
  // them are checked by the window tests.
  ShowMessage(0, wMessage, "");
  FlashInfo("");
}

void QmTest::TearDown() {
  for (const std::string& p : responder.Problems()) ADD_FAILURE() << "prompt: " << p;
  responder.Clear();
  plat::SetResponder(nullptr);
  plat::ReleaseAllBlocks();
}

void BoundedHeapTest::SetUp() {
  plat::SetBoundedHeap(kHeap, kTemp);
  QmTest::SetUp();
}

void BoundedHeapTest::TearDown() {
  QmTest::TearDown();
  plat::SetUnboundedHeap();
}

std::string MR(const std::string& utf8) { return macroman::FromUtf8(utf8); }
std::string U8(const std::string& mr) { return macroman::ToUtf8(mr); }
