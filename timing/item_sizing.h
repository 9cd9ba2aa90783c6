#pragma once
// Inside the item timing: the sizing of an expanded item, the compression that the
// quantization gives, and the questions that change the settings when the item is
// too complex or too large. Shared by item_timing.cpp, item_sizing.cpp and
// quantization.cpp only.

#include <cstdint>

#include "core/return_code.h"
#include "grammar/tokens.h"

namespace item_timing {

// What the sizing scan found.
struct ItemSize {
  double positions = 0.;        // uncompressed positions of the item
  double symbols = 0.;          // symbols the expansion would show as text
  double instances = 3.;        // Maxevent so far
  double columns = 0.;          // positions / Kpress
  int64_t minconc = 0;          // lines of the fields (and then of the ties)
  int64_t maxconc = 0;
  int64_t maxlevel = 1;
  int64_t longestOutTime = 0;   // longest run of out-time objects
  int64_t longestCompressed = 0;// longest run of compressed symbols
  int64_t ties = 0;
};

// The questions' memory over one PolyMake call.
struct Dialogue {
  bool corrected = false;   // the user already set a quantization for this item
};

// The compression rate Kpress (and Ratio, Prod) from the quantization and the
// metronome, after the quantization questions. OK, or ABORT when the user aborts.
ReturnCode Compress(Dialogue* d);

// Walks the expanded item: positions, instances, lines, levels and runs. maxnesting
// bounds the brace levels. OK, or ABORT (memory, a level beyond maxnesting, an
// inverse speed marker below 1).
ReturnCode ScanItemSize(TokenArray item, int32_t maxnesting, ItemSize* size);

// Lines and memory: Maxconc, and whether the item's columns fit in the memory the
// user allows; when they don't, the questions, and the settings changed. OK to
// finish, AGAIN to size again from the compression, 0 refused (too many lines),
// ABORT.
ReturnCode FitInMemory(ItemSize* size, Dialogue* d);

// Raising the quantization (or setting a metronome) for an item of columns that
// exceed the affordable count. OK to finish as things are, AGAIN after a change,
// ABORT.
ReturnCode RaiseQuantization(double columns, double affordable, Dialogue* d);

// ---------------------------------------------------------------------------
inline constexpr double kBytesPerColumn = 70.;
inline constexpr double kMaxColumns = 4294967285.;
inline constexpr int64_t kMaxLines = 32767;   // lines are counted in int16

}  // namespace item_timing
