#include "core/return_code.h"
#include "core/run_state.h"
#include "tests/support/qm_test.h"
#include "timing/time_setting.h"

namespace {

using TimeSetting = QmTest;

// Nothing pending goes on; a pending stop request is what the time-setting ends with.
TEST_F(TimeSetting, InterruptPoint) {
  uint32_t t0 = 0;
  EXPECT_EQ(InterruptTimeSet(1, &t0), 1);
  EventState = QUICK;
  EXPECT_EQ(InterruptTimeSet(0, &t0), QUICK);
  EventState = NO;
}

}  // namespace
