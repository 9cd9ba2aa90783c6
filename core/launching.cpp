#include "core/launching.h"

#include "core/return_code.h"
#include "platform/clock.h"

int CallUser(int beeps) {
  (void)beeps;
  // A headless process is always "in front": its prompts reach the responder.
  return 1;
}

int WaitABit(int32_t ms) {
  // The monotonic clock, not the process clock: a wait lasts the same whatever the load.
  if (ms > 0) plat::WaitMicroseconds(static_cast<uint64_t>(ms) * 1000u);
  return OK;
}
