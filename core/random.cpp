#include "core/random.h"

#include <cstdio>

#include "core/app_hooks.h"
#include "core/run_switches.h"
#include "core/strings.h"
#include "core/windows.h"
#include "platform/clock.h"

int Seed;
int UsedRandom;

namespace {

// SplitMix64: a small generator with a fixed definition, whatever the host's library.
uint64_t gState;

}  // namespace

void SeedRandom(uint32_t seed) { gState = seed; }

int32_t DrawRandom() {
  DrawsAhead draws;
  const int32_t r = draws.Peek(0);
  draws.Take(1);
  return r;
}

DrawsAhead::DrawsAhead() : state_(gState) {}

void DrawsAhead::Take(uint64_t n) {
  state_ += n * kStep;
  gState = state_;
}

void InitRandom() {
  Seed = 1;
  UsedRandom = 0;
  SeedRandom(1);
}

int ResetRandom() {
  SeedRandom(static_cast<uint32_t>(Seed));
  UsedRandom = 0;
  Hooks.AppendScriptWith(55, nullptr);
  return 1;
}

namespace {

// A fresh sequence from the clock; the seed it was restarted with (0..32767).
uint32_t ShuffleFromClock() {
  SeedRandom(static_cast<uint32_t>(plat::Microseconds()));
  const uint32_t r = static_cast<uint32_t>(DrawRandom()) % 32768u;
  SeedRandom(r);
  return r;
}

}  // namespace

int ReseedOrShuffle(int mode) {
  switch (mode) {
    case -1:
      return 1;
    case -2:
      ShuffleFromClock();
      UsedRandom = 1;
      return 1;
    case -3:
      Seed = static_cast<int>(ShuffleFromClock());
      SetSeed();
      UsedRandom = 0;
      if (ShowMessages) ShowWindowInFront(wRandomSequence);
      return 1;
    default:
      // Unsigned, so that a large mode wraps instead of overflowing.
      SeedRandom((static_cast<uint32_t>(Seed) + static_cast<uint32_t>(mode)) & 0x7FFFu);
      UsedRandom = 1;
      return 1;
  }
}

int Randomize() {
  ReseedOrShuffle(-3);
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(Seed));
  Hooks.AppendScriptWith(57, text);
  return 1;
}
