/*
 * Answers questions of time from one static state: virtual time is a counter that waits and
 * AdvanceClock move, real time is the steady clock measured from zero. The tick functions are
 * built on the microsecond ones, so they follow the mode without asking for it. The date stands
 * apart from the mode: it is the fixed one when set, else the host's.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

namespace plat {
namespace {

struct ClockState {
  ClockMode mode = ClockMode::Virtual;
  uint64_t virtualMicros = 0;
  std::chrono::steady_clock::time_point zero = std::chrono::steady_clock::now();
  std::optional<DateTime> fixedDate;
};

ClockState& clock() {
  static ClockState c;
  return c;
}

}  // namespace

void UseVirtualClock() {
  clock().mode = ClockMode::Virtual;
  clock().virtualMicros = 0;
}

void UseRealClock() {
  clock().mode = ClockMode::Real;
  clock().zero = std::chrono::steady_clock::now();
}

ClockMode CurrentClockMode() { return clock().mode; }

uint64_t Microseconds() {
  const ClockState& c = clock();
  if (c.mode == ClockMode::Virtual) return c.virtualMicros;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - c.zero)
          .count());
}

// Rounds down: 16666 microseconds are still tick 0, 16667 are tick 1.
uint32_t TickCount() { return static_cast<uint32_t>(Microseconds() * 60 / 1000000); }

void AdvanceClock(uint64_t micros) {
  if (clock().mode == ClockMode::Virtual) clock().virtualMicros += micros;
}

void WaitMicroseconds(uint64_t micros) {
  if (clock().mode == ClockMode::Virtual) clock().virtualMicros += micros;
  else std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

// Widened first: in 32 bits the product would overflow from 4295 ticks on.
void WaitTicks(uint32_t ticks) { WaitMicroseconds(static_cast<uint64_t>(ticks) * 1000000 / 60); }

DateTime LocalDateTime() {
  if (clock().fixedDate) return *clock().fixedDate;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The tm structure counts years from 1900 and months from 0.
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min,         tm.tm_sec,      tm.tm_wday};
}

void SetFixedDateTime(const DateTime* dt) {
  if (dt) clock().fixedDate = *dt;
  else clock().fixedDate.reset();
}

}  // namespace plat
