#include "grammar/name_tables.h"

#include <cstring>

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
