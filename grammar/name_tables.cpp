/*
 * Copies names into handles of their own and finds the longest name of a table that begins a text.
 * CopyName measures the string and leaves the copying to CopyNameOf.
 */
#include "grammar/name_tables.h"

#include <cstring>

#include "core/characters.h"

CStringHandle CopyNameOf(const char* s, int32_t n) {
  if (s == nullptr || n < 0) return nullptr;
  CStringHandle h = reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(n) + 1));
  if (h == nullptr) return nullptr;
  std::memcpy(*h, s, static_cast<std::size_t>(n));
  (*h)[n] = '\0';
  return h;
}

CStringHandle CopyName(const char* s) {
  return s == nullptr ? nullptr : CopyNameOf(s, static_cast<int32_t>(std::strlen(s)));
}

int LongestNameAt(CStringTable table, int count, const char* text, int32_t* p_length) {
  int best = -1;
  int32_t bestLength = 0;
  if (table == nullptr || text == nullptr) return -1;
  const int n = count < HandleCount(table) ? count : HandleCount(table);
  for (int i = 0; i < n; ++i) {
    CStringHandle name = (*table)[i];
    if (name == nullptr) continue;
    const int32_t len = MyHandleLen(name);
    // Only a strictly longer name can replace the best, so the first of equal lengths stays and
    // shorter ones are skipped uncompared.
    if (len == 0 || len <= bestLength) continue;
    int32_t k = 0;
    while (k < len) {
      const char a = (*name)[k], b = text[k];
      // The end of text fails the match, so nothing past its zero is read.
      if (b == '\0' || !(a == b || UpperCase(a) == b || a == UpperCase(b))) break;
      ++k;
    }
    if (k < len) continue;
    best = i;
    bestLength = len;
  }
  if (p_length != nullptr) *p_length = best < 0 ? 0 : bestLength;
  return best;
}
