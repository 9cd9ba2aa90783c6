#include "midi/midi_driver.h"

#include "platform/clock.h"

int32_t Time_res;

void InitMidiDriverGlobals() { Time_res = 10; }

uint32_t GetDriverTime() {
  // Until the driver keeps a zero of its own, the clock's zero stands for it.
  const uint64_t ms = plat::Microseconds() / 1000u;
  const uint64_t unit = Time_res > 0 ? static_cast<uint64_t>(Time_res) : 1u;
  return static_cast<uint32_t>(ms / unit);
}
