#pragma once
// Small operations shared by the tables of names that the alphabet and pattern
// compilers fill: growing a parallel table to a size, and copies of names.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/strings.h"

// Makes *p_table hold at least n elements; the new ones (all of a new table) get
// fill(i). OK or ABORT; the table is left as it was on failure.
template <class T, class Fill>
ReturnCode GrowTableTo(Hdl<T>* p_table, int32_t n, Fill fill) {
  if (n <= 0) return OK;
  const int32_t old = *p_table == nullptr ? 0 : HandleCount(*p_table);
  if (old >= n) return OK;
  if (*p_table == nullptr) {
    *p_table = GiveSpaceFor<T>(n);
    if (*p_table == nullptr) return ABORT;
  } else if (MySetHandleSize(p_table, static_cast<Size>(n) * static_cast<Size>(sizeof(T))) != OK) {
    return ABORT;
  }
  for (int32_t i = old; i < n; ++i) (**p_table)[i] = fill(i);
  return OK;
}

// Frees every name of a table, then the table.
inline void ReleaseNameTable(CStringTable* p_table) {
  if (*p_table == nullptr) return;
  const int32_t n = HandleCount(*p_table);
  for (int32_t i = 0; i < n; ++i) MyDisposeHandle(&(**p_table)[i]);
  MyDisposeHandle(p_table);
}

// The index of the longest of the first count names of table that begins text, each
// character compared without regard to ASCII case (the first of equal lengths wins),
// with its length in *p_length; -1 when none does.
int LongestNameAt(CStringTable table, int count, const char* text, int32_t* p_length);

// A new handle holding a copy of s, or null when memory fails.
CStringHandle CopyName(const char* s);
// A new handle holding the n characters at s, or null.
CStringHandle CopyNameOf(const char* s, int32_t n);
