/*
 * Keeps a grammar's flags in two parallel tables, names and values, and gives each name an index.
 * CreateFlag allocates the tables on first use, returns the existing index of a known name and
 * otherwise appends at Jflag + 1. Releasing or reallocating the tables also marks the grammar as
 * not compiled.
 */
#include "grammar/flags.h"

#include <limits>

#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/name_tables.h"

CStringTable p_Flagname;
Hdl<int32_t> p_Flag;
int16_t MaxFlag;
int32_t Jflag;

void InitFlagGlobals() {
  p_Flagname = nullptr;
  p_Flag = nullptr;
  MaxFlag = 0;
  Jflag = 0;
}

ReturnCode GetFlagSpace() {
  ReleaseFlagSpace();
  MaxFlag = kInitialMaxFlag;
  p_Flagname = GiveSpaceFor<CStringHandle>(MaxFlag);
  if (p_Flagname == nullptr) return ABORT;
  for (int i = 0; i < MaxFlag; ++i) (*p_Flagname)[i] = nullptr;
  p_Flag = GiveSpaceFor<int32_t>(MaxFlag);
  if (p_Flag == nullptr) return ABORT;
  for (int i = 0; i < MaxFlag; ++i) (*p_Flag)[i] = 0;
  return OK;
}

ReturnCode ReleaseFlagSpace() {
  if (p_Flagname != nullptr) {
    const int32_t slots = HandleCount(p_Flagname);
    // The clamp keeps the loop inside the name table even if Jflag exceeds it.
    const int32_t last = Jflag < slots - 1 ? Jflag : slots - 1;
    for (int32_t i = 1; i <= last; ++i) MyDisposeHandle(&(*p_Flagname)[i]);
    MyDisposeHandle(&p_Flagname);
  }
  MyDisposeHandle(&p_Flag);
  MaxFlag = 0;
  Jflag = 0;
  CompiledGr = 0;
  return OK;
}

int CreateFlag(const char* name) {
  if (name == nullptr) return ABORT;
  if (p_Flagname == nullptr && GetFlagSpace() != OK) return ABORT;
  // Growth can succeed for one table and fail for the other, so the shorter length bounds both.
  const int32_t slots = HandleCount(p_Flagname) < HandleCount(p_Flag) ? HandleCount(p_Flagname) : HandleCount(p_Flag);
  for (int32_t i = 1; i <= Jflag && i < slots; ++i)
    if ((*p_Flagname)[i] != nullptr && Mystrcmp((*p_Flagname)[i], name) == 0) return i;
  const int32_t index = Jflag + 1;
  // With index 0 unused, 8 entries hold 7 flags: the eighth gets index 8, so the tables grow
  // first.
  if (index >= MaxFlag || index >= slots) {
    // MaxFlag is a 16-bit count: the table stops growing where it would wrap.
    if (slots >= std::numeric_limits<int16_t>::max()) {
      Print(wTrace, "Too many flags in the grammar\r");
      return ABORT;
    }
    if (IncreaseTable(&p_Flagname) != OK || IncreaseTable(&p_Flag) != OK) return ABORT;
    int32_t size = HandleCount(p_Flagname) < HandleCount(p_Flag) ? HandleCount(p_Flagname) : HandleCount(p_Flag);
    if (size > std::numeric_limits<int16_t>::max()) size = std::numeric_limits<int16_t>::max();
    MaxFlag = static_cast<int16_t>(size);
  }
  // Copying before any slot or Jflag changes means a failed allocation adds no flag.
  CStringHandle copy = CopyName(name);
  if (copy == nullptr) return ABORT;
  MyDisposeHandle(&(*p_Flagname)[index]);
  (*p_Flagname)[index] = copy;
  (*p_Flag)[index] = 0;
  Jflag = index;
  return index;
}
