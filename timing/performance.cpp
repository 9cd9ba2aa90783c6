#include "timing/performance.h"

#include <algorithm>

#include "core/return_code.h"
#include "midi/midi_driver.h"
#include "platform/clock.h"
#include "platform/events.h"

uint32_t ComputeStart;
int32_t MaxComputeTime;
int ItemOutPutOn;

int WaitForEmptyBuffer() {
  if (!IsMidiDriverOn()) return OK;
  // The clock is polled in short steps so that a click is seen while the output plays.
  for (;;) {
    const int64_t left = static_cast<int64_t>(Tcurr) - static_cast<int64_t>(GetDriverTime());
    if (left <= 0) return OK;
    if (plat::Button()) return ABORT;
    const int64_t ms = std::min<int64_t>(left * std::max(Time_res, 1), 50);
    plat::WaitMicroseconds(static_cast<uint64_t>(ms) * 1000u);
  }
}

int WaitForLastSounds(int32_t /*bound*/) {
  // No item is performed before the performance engine exists: nothing remains to be played.
  return OK;
}

void InitPerformanceGlobals() {
  ComputeStart = 0;
  MaxComputeTime = 0;
  ItemOutPutOn = 0;
}
