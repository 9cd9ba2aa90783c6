#include "midi/note_name_lookup.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/characters.h"
#include "midi/note_names.h"

namespace {

struct Entry {
  std::array<char, kNoteNameRoom> name{};
  int32_t length = 0;
  int32_t order = 0;   // place in the visit order: first spellings 0..127, second 128..255
  int32_t k = 0;
  std::string_view View() const { return {name.data(), static_cast<std::size_t>(length)}; }
};

// One convention's names, sorted by name; of names spelt alike only the first in the
// visit order is kept, since the same text meets the same names.
struct Index {
  bool made = false;
  CStringTable names = nullptr, altNames = nullptr;   // the tables it was made from
  std::vector<Entry> entries;
  std::bitset<256> starts;
  int32_t longest = 0;
};

Index gIndex[kConventions];

void Make(int c, Index* x) {
  *x = Index{};
  x->made = true;
  x->names = p_NoteName[c];
  x->altNames = p_AltNoteName[c];
  int32_t order = 0;
  for (CStringTable table : {p_NoteName[c], p_AltNoteName[c]}) {
    const int32_t count = table == nullptr ? 0 : std::min<int32_t>(HandleCount(table), kNoteCount);
    for (int32_t k = 0; k < count; ++k, ++order) {
      CStringHandle h = (*table)[k];
      if (h == nullptr) continue;
      const std::size_t n = std::strlen(*h);
      if (n == 0 || n >= kNoteNameRoom) continue;
      Entry e;
      std::memcpy(e.name.data(), *h, n);
      e.length = static_cast<int32_t>(n);
      e.order = order;
      e.k = k;
      x->entries.push_back(e);
      x->starts.set(static_cast<unsigned char>(e.name[0]));
      x->longest = std::max(x->longest, e.length);
    }
  }
  std::stable_sort(x->entries.begin(), x->entries.end(),
                   [](const Entry& a, const Entry& b) { return a.View() < b.View(); });
  x->entries.erase(std::unique(x->entries.begin(), x->entries.end(),
                               [](const Entry& a, const Entry& b) { return a.View() == b.View(); }),
                   x->entries.end());
}

// The current convention's index, made again when its tables are not those it was
// made from; none while there are no tables (a start-up between dropping the tables
// and finding them again keeps the index).
const Index* Current() {
  if (NoteConvention < 0 || NoteConvention >= kConventions) return nullptr;
  if (p_NoteName[NoteConvention] == nullptr && p_AltNoteName[NoteConvention] == nullptr) return nullptr;
  Index& x = gIndex[NoteConvention];
  if (!x.made || x.names != p_NoteName[NoteConvention] || x.altNames != p_AltNoteName[NoteConvention])
    Make(NoteConvention, &x);
  return &x;
}

}  // namespace

int FindNoteName(const char* s, int32_t* p_length, const char** p_name) {
  const Index* x = Current();
  if (x == nullptr || s == nullptr || !x->starts.test(static_cast<unsigned char>(s[0]))) return -1;
  const Entry* best = nullptr;
  for (int32_t n = 1; n <= x->longest && s[n - 1] != '\0'; ++n) {
    if (IsDigit(s[n])) continue;
    const std::string_view prefix(s, static_cast<std::size_t>(n));
    const auto it = std::lower_bound(x->entries.begin(), x->entries.end(), prefix,
                                     [](const Entry& e, std::string_view v) { return e.View() < v; });
    if (it == x->entries.end() || it->View() != prefix) continue;
    if (best == nullptr || it->order < best->order) best = &*it;
  }
  if (best == nullptr) return -1;
  *p_length = best->length;
  if (p_name != nullptr) *p_name = best->name.data();
  return best->k;
}

bool MayStartNoteName(char c) {
  const Index* x = Current();
  return x != nullptr && x->starts.test(static_cast<unsigned char>(c));
}

void ForgetNoteNameIndex() {
  for (Index& x : gIndex) x = Index{};
}
