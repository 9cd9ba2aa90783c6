#include "timing/key_transforms.h"

#include "core/constants.h"
#include "core/memory.h"
#include "grammar/k_parameters.h"
#include "grammar/terminals.h"
#include "core/ratio.h"

namespace {

// Splits a key into its offset (0 or kSimpleNoteBase) and the key proper.
int32_t OffsetOf(int key) { return key >= kSimpleNoteBase ? kSimpleNoteBase : 0; }

// k moved by whole octaves into 0..127 (the highest octave that holds it from above,
// the lowest from below), computed at once so that any shift costs the same.
int FoldIntoKeys(int64_t k) {
  if (k >= 128) return static_cast<int>(116 + (k - 116) % 12);
  if (k < 0) return static_cast<int>((k % 12 + 12) % 12);
  return static_cast<int>(k);
}

}  // namespace

int TransposeKey(int* key, int32_t cents) {
  if (key == nullptr || cents == 0) return 1;
  const int32_t offset = OffsetOf(*key);
  const int64_t k = static_cast<int64_t>(*key - offset) + static_cast<int64_t>(Round(cents / 100.));
  *key = FoldIntoKeys(k) + offset;
  return 1;
}

int ExpandKey(int key, int centre, int factorindex) {
  int16_t c = static_cast<int16_t>(centre);
  const int16_t index = static_cast<int16_t>(factorindex);
  if (c == -1) return key;
  if (c > 127) {
    const int k = c - 128;
    if (k < 0 || k > MAXPARAMCTRL) return key;
    c = static_cast<int16_t>(ParamValue[k] & 0xFFFF);
  }
  if (c < 0 || index < 0 || p_NumberConstant == nullptr || index >= HandleCount(p_NumberConstant)) return key;
  const int32_t offset = OffsetOf(key);
  const double spread = Round((key - offset - c) * (*p_NumberConstant)[index]);
  if (!(spread > -1e9 && spread < 1e9)) return key;
  const int64_t n = static_cast<int64_t>(c) + static_cast<int64_t>(spread);
  return FoldIntoKeys(n) + offset;
}
