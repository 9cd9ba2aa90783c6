#include "midi/tick_cycles.h"

#include "core/return_code.h"

int WaitForLastTicks() {
  // The tick cycles join here with the time base; until then no tick is ever queued.
  return OK;
}
