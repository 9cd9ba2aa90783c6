#pragma once
// The clock: virtual (tests and batch: time moves only when the program waits or a
// test advances it) or real (the host's monotonic clock). Ticks are 1/60 s.

#include <cstdint>

namespace plat {

enum class ClockMode { Virtual, Real };

void UseVirtualClock();             // restarts virtual time at 0
void UseRealClock();
ClockMode CurrentClockMode();

uint64_t Microseconds();            // since the clock's zero
uint32_t TickCount();               // 1/60 s since the clock's zero
void AdvanceClock(uint64_t micros); // virtual mode only; no-op in real mode
void WaitMicroseconds(uint64_t micros);  // virtual: advances the clock; real: sleeps
void WaitTicks(uint32_t ticks);

// Wall-clock date, for document headers and the start-up date check.
struct DateTime {
  int year, month, day, hour, minute, second, weekday;  // weekday 0 Sunday
};
DateTime LocalDateTime();
void SetFixedDateTime(const DateTime* dt);  // tests pin the date; null returns to the host's

}  // namespace plat
