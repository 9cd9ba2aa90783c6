#pragma once
// The random seed and the one generator of the system. The generator is our own,
// so that a seed gives the same items on every machine: values 0 to kRandMax.

#include <cstdint>

inline constexpr int32_t kRandMax = 2147483647;
inline constexpr int kMaxSeed = 32767;

extern int Seed;         // the user's seed, 0..32767; field 3 of wRandomSequence
extern int UsedRandom;   // the generator was drawn from since it was last reset from Seed

void SeedRandom(uint32_t seed);   // restarts the generator's sequence
int32_t DrawRandom();             // the next value, 0..kRandMax

// The generator moves by a fixed step at each draw, and a value depends on where it
// stands alone, so a search that tries many draws in a row may work them out ahead,
// several at once, and then take those it used.
class DrawsAhead {
 public:
  DrawsAhead();
  // The value that the (k + 1)th next DrawRandom returns.
  int32_t Peek(uint64_t k) const {
    uint64_t z = state_ + (k + 1) * kStep;
    z = (z ^ (z >> 30)) * kMix1;
    z = (z ^ (z >> 27)) * kMix2;
    z ^= z >> 31;
    return static_cast<int32_t>(z >> 33);   // the top 31 bits
  }
  // The values of Peek(0) .. Peek(n - 1) into out, n at most kMany, several at once
  // where the processor has the instructions for it.
  static constexpr int kMany = 16;
  void PeekMany(int32_t* out, int n) const;
  // The next n values taken, as n calls of DrawRandom would take them.
  void Take(uint64_t n);

 private:
  static constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;
  static constexpr uint64_t kMix1 = 0xBF58476D1CE4E5B9ull, kMix2 = 0x94D049BB133111EBull;
  uint64_t state_;
};

// The processor multiplies eight lanes of 64 bits at once (the functions built for it
// with the target attribute "avx512f,avx512dq" may run).
bool WideLanes();

int SetSeed();                    // shows Seed in the random-sequence dialog; 1
int GetSeed();                    // takes Seed from the dialog; 1, or 0 (alerted) when out of range
int ResetRandom();                // the generator restarts from Seed; records the script instruction; 1
// -1 nothing; -2 a fresh sequence from the clock; -3 also a fresh Seed, shown; any other m:
// the sequence of (Seed + m) mod 32768 (each subgrammar or call its own reproducible one). 1.
int ReseedOrShuffle(int mode);
int Randomize();                  // a new Seed from the clock, shown and recorded in the script; 1

void InitRandom();                // Seed 1, the generator reset
