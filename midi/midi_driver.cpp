#include "midi/midi_driver.h"

#include "app/run_switches.h"
#include "core/return_code.h"
#include "platform/clock.h"

uint32_t GetDriverTime() {
  // Until the driver keeps its own clock, the program's clock stands for it, in
  // units of 10 ms.
  return static_cast<uint32_t>(plat::Microseconds() / 10000);
}

char IsMidiDriverOn() {
  // The endpoints of the system driver join here; until then no driver runs.
  return 0;
}

int ResetMIDI(int /*wait*/) {
  if (!OutMIDI) return OK;
  if (!IsMidiDriverOn()) return 0;
  return OK;
}
