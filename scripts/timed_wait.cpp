/*
 * Turns a wait in milliseconds into an end date in clock ticks, lets a poll test that date against
 * the clock, and can hold the program in event-loop turns until resumed or quit.
 */
#include "scripts/timed_wait.h"

#include "core/app_hooks.h"
#include "core/engine_state.h"
#include "core/run_state.h"
#include "platform/clock.h"
#include "scripts/recording.h"

int CountOn;
uint32_t WaitStartDate;
uint32_t WaitEndDate;
uint32_t LapWait;

namespace {
constexpr uint32_t kTicksPerSecond = 60;
}

void InitTimedWaitGlobals() {
  CountOn = 0;
  WaitStartDate = WaitEndDate = LapWait = 0;
}

ReturnCode InitWait(int32_t ms) {
  if (ScriptExecOn == 0 || CountOn) return OK;
  StartCount();
  LapWait = 0;
  // At 60 ticks a second 1500 ms gives 90; the 64-bit product keeps long waits from overflowing.
  const uint32_t ticks = ms <= 0 ? 0u : static_cast<uint32_t>((static_cast<uint64_t>(ms) * kTicksPerSecond) / 1000u);
  WaitEndDate = WaitStartDate + ticks;
  if (WaitEndDate == 0) WaitEndDate = 1;   // 0 would mean no wait
  return OK;
}

ReturnCode CheckEndOfWait() {
  if (ScriptExecOn && CountOn && WaitEndDate != 0 && plat::TickCount() > WaitEndDate) return ABORT;
  return OK;
}

ReturnCode SyncWait() {
  HangOn = 1;
  int r = OK;
  do {
    r = MainEvent();
  } while (r != RESUME && r != QUIT);
  HangOn = 0;
  return r == QUIT ? QUIT : OK;
}
