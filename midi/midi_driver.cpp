#include "midi/midi_driver.h"

#include "core/return_code.h"
#include "core/run_switches.h"
#include "platform/clock.h"

int32_t Time_res;

void InitMidiDriverGlobals() { Time_res = 10; }

uint32_t GetDriverTime() {
  // Until the driver keeps a zero of its own, the clock's zero stands for it.
  const uint64_t ms = plat::Microseconds() / 1000u;
  const uint64_t unit = Time_res > 0 ? static_cast<uint64_t>(Time_res) : 1u;
  return static_cast<uint32_t>(ms / unit);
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
