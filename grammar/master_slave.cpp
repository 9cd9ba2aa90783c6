#include "grammar/master_slave.h"

#include <vector>

#include "grammar/homomorphisms.h"
#include "grammar/terminals.h"

namespace {

constexpr int kBadMarker = 18;
constexpr int kNoReference = 17;
constexpr int kTooMany = 40;

struct Master {
  int32_t first;    // word index of the first content pair
  int32_t length;   // content pairs
};

struct StackedHomomorphism {
  int32_t h;
  int depth;
};

bool IsSign(const std::vector<int32_t>& a, int32_t i, int32_t value) { return a[i] == T0 && a[i + 1] == value; }

// One pair of a master facing one pair of a slave, the master's symbol seen through
// the homomorphisms that stand around the slave.
bool PairFits(int32_t mcode, int32_t mvalue, int32_t scode, int32_t svalue,
              const std::vector<StackedHomomorphism>& stack, int slaveDepth) {
  const bool msym = mcode == T3 || mcode == T25;
  const bool ssym = scode == T3 || scode == T25;
  // A slave inside a master faces a slave inside the slave: their own contents, which
  // follow them, are compared next. Their numbers may differ: the master's may already
  // be bound, and each names a master of its own copy.
  if (mcode == T2 && scode == T2 && mvalue >= 1 && svalue >= 1) return true;
  if (!(msym && ssym)) return mcode == scode && mvalue == svalue;
  int32_t x = mcode == T25 ? kSimpleNoteBase + mvalue : mvalue;
  // A prolongation or a silence stays what it is in front of a terminal.
  const bool keep = mcode == T3 && (mvalue == 0 || mvalue == 1) && scode == T3;
  if (!keep)
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (it->depth < slaveDepth) x = Image(it->h, x);
  const int32_t y = scode == T25 ? kSimpleNoteBase + svalue : svalue;
  return x == y;
}

// The number (1, 2 ...) of the first master opened before the slave at word j whose
// content the slave repeats, or 0. A master inside the content of a slave (erased) is
// only a copy, which the array will not hold.
int Reference(const std::vector<int32_t>& a, int32_t length, int32_t j, int slaveDepth,
              const std::vector<Master>& masters, const std::vector<StackedHomomorphism>& stack,
              const std::vector<char>& erased) {
  for (std::size_t m = 0; m < masters.size(); ++m) {
    const Master& master = masters[m];
    if (master.first >= j) break;
    if (erased[static_cast<std::size_t>(master.first - 4)]) continue;
    bool fits = true;
    for (int32_t k = 0; k < master.length && fits; ++k) {
      const int32_t mi = master.first + 2 * k;
      const int32_t si = j + 4 + 2 * k;
      if (si + 1 >= length) {
        fits = false;
        break;
      }
      fits = PairFits(a[mi], a[mi + 1], a[si], a[si + 1], stack, slaveDepth);
    }
    if (fits) return static_cast<int>(m + 1);
  }
  return 0;
}

}  // namespace

int32_t Image(int32_t h, int32_t x) {
  if (h < 0 || h >= Jhomo) return x;
  if (x >= 0 && x < kSimpleNoteBase) {
    if (p_Image == nullptr || h >= HandleCount(p_Image)) return x;
    Hdl<int32_t> image = (*p_Image)[h];
    return (image != nullptr && x < HandleCount(image)) ? (*image)[x] : x;
  }
  const int32_t key = x - kSimpleNoteBase;
  if (key < 0 || key > 127 || p_NoteImage == nullptr || h >= HandleCount(p_NoteImage)) return x;
  Hdl<int32_t> image = (*p_NoteImage)[h];
  return (image != nullptr && key < HandleCount(image)) ? (*image)[key] : x;
}

int Recode(int32_t* p_length, TokenArray* p_array) {
  if (p_length == nullptr || p_array == nullptr || *p_array == nullptr) return 0;
  const int32_t words = HandleCount(*p_array);
  int32_t length = *p_length;
  if (length < 0 || length % 2 != 0 || length + 2 > words) return 0;
  int32_t* arr = **p_array;

  // The markers: "=" makes a master, ":" a slave.
  for (int32_t i = 0; i + 1 < length; i += 2) {
    if (!(arr[i] == T0 && arr[i + 1] == kSignOpenBracket)) continue;
    if (i + 3 >= length || arr[i + 2] != T0 || (arr[i + 3] != kSignMaster && arr[i + 3] != kSignSlave))
      return kBadMarker;
    arr[i + 3] = arr[i + 3] == kSignMaster ? 0 : 1;
    arr[i + 2] = T2;
  }

  std::vector<int32_t> copy(arr, arr + length);
  auto isMasterAt = [&](int32_t i) { return IsSign(copy, i, kSignOpenBracket) && copy[i + 2] == T2 && copy[i + 3] == 0; };
  auto isSlaveAt = [&](int32_t i) { return IsSign(copy, i, kSignOpenBracket) && copy[i + 2] == T2 && copy[i + 3] >= 1; };

  // The masters, numbered in text order; one without its ")" is not a master.
  std::vector<Master> masters;
  for (int32_t i = 0; i + 3 < length; i += 2) {
    if (!isMasterAt(i)) continue;
    int depth = 0;
    int32_t close = -1;
    for (int32_t j = i; j + 1 < length; j += 2) {
      if (IsSign(copy, j, kSignOpenBracket)) ++depth;
      if (IsSign(copy, j, kSignCloseBracket) && --depth == 0) {
        close = j;
        break;
      }
    }
    if (close < 0) continue;
    if (static_cast<int>(masters.size()) >= kMaxMasters) return kTooMany;
    masters.push_back({i + 4, (close - (i + 4)) / 2});
  }

  // Each slave finds its master, seen through the homomorphisms around it.
  struct Slave {
    int32_t at;
    int master;
  };
  // A slave's content goes, with the masters and slaves it holds: those are bound
  // already in the master it repeats.
  std::vector<Slave> slaves;
  std::vector<char> erased(static_cast<std::size_t>(length), 0);
  std::vector<StackedHomomorphism> stack;
  int depth = 0;
  for (int32_t j = 0; j + 1 < length; j += 2) {
    if (copy[j] == T5) {
      if (static_cast<int>(stack.size()) >= kMaxStackedHomomorphisms) return kTooMany;
      stack.push_back({copy[j + 1], depth});
    } else if (IsSign(copy, j, kSignOpenBracket)) {
      ++depth;
      if (j + 3 < length && isSlaveAt(j) && !erased[static_cast<std::size_t>(j)]) {
        const int m = Reference(copy, length, j, depth, masters, stack, erased);
        if (m == 0) return kNoReference;
        if (static_cast<int>(slaves.size()) >= kMaxSlaves) return kTooMany;
        copy[j + 3] = m;
        slaves.push_back({j, m});
        const Master& master = masters[static_cast<std::size_t>(m - 1)];
        for (int32_t k = 0; k < 2 * master.length && j + 4 + k < length; ++k)
          erased[static_cast<std::size_t>(j + 4 + k)] = 1;
      }
    } else if (IsSign(copy, j, kSignCloseBracket)) {
      --depth;
      while (!stack.empty() && stack.back().depth >= depth) stack.pop_back();
    }
  }

  // Each slave keeps its marker, which counts back to its master among the master
  // markers that stay.
  for (const Slave& s : slaves) {
    const Master& master = masters[static_cast<std::size_t>(s.master - 1)];
    int between = 0;
    for (int32_t i = master.first; i < s.at; i += 2)
      if (arr[i] == T2 && arr[i + 1] == 0 && !erased[static_cast<std::size_t>(i)]) ++between;
    arr[s.at + 3] = 1 + between;
  }
  int32_t w = 0;
  for (int32_t i = 0; i < length; ++i)
    if (!erased[static_cast<std::size_t>(i)]) arr[w++] = arr[i];
  arr[w] = arr[w + 1] = kEndMark;
  *p_length = w;
  return 0;
}
