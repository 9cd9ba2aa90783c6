#include "timing/key_transforms.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/ratio.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/k_parameters.h"

namespace {

constexpr int kKeys = 128;

int32_t OffsetOf(int64_t key) { return key >= SIMPLENOTE ? SIMPLENOTE : 0; }

// k moved by whole octaves into 0..127: the highest octave that holds it from
// above, the lowest from below. Computed at once, so that a key a long way out
// costs no more than one an octave out.
double FoldIntoKeys(double k) {
  if (k >= kKeys) return 116. + std::fmod(k - 116., 12.);
  if (k < 0.) {
    const double r = std::fmod(k, 12.);
    return r < 0. ? r + 12. : r;
  }
  return k;
}

int FoldedKey(double k) { return static_cast<int>(FoldIntoKeys(k)); }

// The truncation of x as an int32, saturated, so that no map can turn into an
// undefined conversion.
int32_t Truncated(double x) {
  if (!(x == x)) return 0;
  return static_cast<int32_t>(std::clamp(x, -2147483648., 2147483647.));
}

}  // namespace

int GoodKey(int32_t code) {
  const int64_t k = static_cast<int64_t>(code) - SIMPLENOTE;
  if (k >= 0 && k < kKeys) return static_cast<int>(k);
  Println(wTrace, "MIDI key out of range");
  return FoldedKey(static_cast<double>(k));
}

int TransposeKey(int* key, int32_t cents) {
  if (key == nullptr || cents == 0) return 1;
  const int32_t offset = OffsetOf(*key);
  const double k = static_cast<double>(*key - offset) + Round(cents / 100.);
  *key = FoldedKey(k) + offset;
  return 1;
}

int ExpandKey(int key, int centre, int factorindex) {
  int16_t c = static_cast<int16_t>(centre);
  const int16_t index = static_cast<int16_t>(factorindex);
  if (c == -1) return key;
  if (c > 127) {
    const int k = c - 128;
    if (k > MAXPARAMCTRL) return key;
    c = static_cast<int16_t>(ParamValue[k] & 0xFFFF);
  }
  if (c < 0 || index < 0 || p_NumberConstant == nullptr || index >= HandleCount(p_NumberConstant)) return key;
  const int32_t offset = OffsetOf(key);
  const double spread = Round((static_cast<double>(key - offset) - c) * (*p_NumberConstant)[index]);
  if (!std::isfinite(spread)) return key;
  return FoldedKey(c + spread) + offset;
}

int KeyImage(int key, const KeyMap* map) {
  if (map == nullptr || key < map->p1 || key > map->p2 || map->p1 == map->p2) return key;
  const double image = map->q1 + Round(static_cast<double>(key - map->p1) * (static_cast<double>(map->q2) - map->q1) /
                                       (static_cast<double>(map->p2) - map->p1));
  return static_cast<int>(std::clamp(image, 0., 127.));
}

int MapThisKey(int key, double x, int maptype, const KeyMap* map0, const KeyMap* map1) {
  switch (maptype) {
    case 1:
    case 3: return KeyImage(key, map0);
    case 2: {
      if (map0 == nullptr || map1 == nullptr) return key;
      auto at = [x](int32_t a, int32_t b) { return Truncated(a + (static_cast<double>(b) - a) * x); };
      const KeyMap map{at(map0->p1, map1->p1), at(map0->p2, map1->p2), at(map0->q1, map1->q1),
                       at(map0->q2, map1->q2)};
      return KeyImage(key, &map);
    }
    default: return key;
  }
}

ReturnCode StoreMappedKey(int key, int mapped, int instance, int channel, Hdl<MappedKey>* p_table, int32_t* p_size) {
  if (p_table == nullptr || p_size == nullptr) return ABORT;
  const MappedKey entry{key, mapped, instance, channel};
  // The size given is trusted only as far as the table reaches.
  const int32_t size = std::clamp<int32_t>(*p_size, 0, HandleCount(*p_table));
  for (int32_t i = 0; i < size; ++i) {
    if ((**p_table)[i].key == -1) {
      (**p_table)[i] = entry;
      return 1;
    }
  }
  // A table of fewer than two entries would not grow by half: it gets one more at least.
  const int32_t grown = std::max(size + 1, size * 3 / 2);
  if (*p_table == nullptr) {
    *p_table = GiveSpaceFor<MappedKey>(grown);
    if (*p_table == nullptr) return ABORT;
  } else {
    Hdl<MappedKey> bigger = IncreaseSpace(*p_table);
    if (bigger == nullptr) return ABORT;
    *p_table = bigger;
    if (HandleCount(*p_table) < grown &&
        MySetHandleSize(p_table, static_cast<Size>(grown) * static_cast<Size>(sizeof(MappedKey))) != OK)
      return ABORT;
  }
  for (int32_t i = size; i < grown; ++i) (**p_table)[i] = MappedKey{-1, -1, -1, -1};
  (**p_table)[size] = entry;
  *p_size = grown;
  return 1;
}

int RetrieveMappedKey(int key, int instance, int channel, Hdl<MappedKey> table, int32_t size) {
  const int32_t n = std::min(size, HandleCount(table));
  for (int32_t i = 0; i < n; ++i) {
    MappedKey& e = (*table)[i];
    if (e.key == key && e.instance == instance && e.channel == channel) {
      e.key = -1;
      return e.mapped;
    }
  }
  return key;
}
