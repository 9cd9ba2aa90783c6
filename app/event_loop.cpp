#include "app/event_loop.h"

#include "core/return_code.h"

int DoSystem() {
  // The metronome ticks and the port restore join here when the time base exists.
  return OK;
}
