#include "core/random.h"

#include <array>
#include <cstdio>

#include <cstring>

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

namespace {

#if defined(__x86_64__)
using Lanes64 = uint64_t __attribute__((vector_size(64)));
using Lanes32 = int32_t __attribute__((vector_size(32)));

// Eight 64-bit products at once need these; the values are those of Peek, lane by lane.
// Eight 64-bit products at once need these; the values are those of Peek, lane by
// lane, eight at a time for the first `eights` x 8; ahead: the steps from the state to them.
[[gnu::target("avx512f,avx512dq")]] void PeekEights(uint64_t state, const uint64_t* ahead, uint64_t mix1,
                                                    uint64_t mix2, int eights, int32_t* out) {
  for (int e = 0; e < eights; ++e) {
    Lanes64 z;
    std::memcpy(&z, ahead + 8 * e, sizeof z);
    z += state;
    z = (z ^ (z >> 30)) * mix1;
    z = (z ^ (z >> 27)) * mix2;
    z = (z ^ (z >> 31)) >> 33;
    const Lanes32 v = __builtin_convertvector(z, Lanes32);
    std::memcpy(out + 8 * e, &v, sizeof v);
  }
}

#endif

}  // namespace

bool WideLanes() {
#if defined(__x86_64__)
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  }();
  return wide;
#else
  return false;
#endif
}

void DrawsAhead::PeekMany(int32_t* out, int n) const {
  int j = 0;
#if defined(__x86_64__)
  if (WideLanes()) {
    static const std::array<uint64_t, kMany> ahead = [] {
      std::array<uint64_t, kMany> a{};
      for (int k = 0; k < kMany; ++k) a[static_cast<std::size_t>(k)] = static_cast<uint64_t>(k + 1) * kStep;
      return a;
    }();
    const int eights = (n < kMany ? n : kMany) / 8;
    PeekEights(state_, ahead.data(), kMix1, kMix2, eights, out);
    j = 8 * eights;
  }
#endif
  for (; j < n; ++j) out[j] = Peek(static_cast<uint64_t>(j));
}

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
