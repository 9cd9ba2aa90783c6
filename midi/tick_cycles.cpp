#include "midi/tick_cycles.h"

#include "core/return_code.h"

int HideTicks;
int TickCaptureStarted;

ReturnCode ResetTicks(int /*force*/, int /*now*/, int32_t /*date_ms*/, int /*pos*/) {
  // No tick cycle is played before the time base exists: only the restart is noted done.
  ResetTickFlag = 0;
  return OK;
}

ReturnCode WaitForLastTicks() {
  // No tick is ever queued yet.
  return OK;
}

void InitTickGlobals() {
  HideTicks = 0;
  PlayTicks = 0;
  ResetTickFlag = 1;
  TickCaptureStarted = 0;
}
