/*
 * Keeps the parallel arrays in which a derivation records its decisions and displayed work
 * strings. MakeComputeSpace and IncreaseComputeSpace bring the arrays to a common size and publish
 * it in MaxDeriv last, so after a success an index below MaxDeriv fits each of them. KeepItemCopy
 * takes over work strings and raises the mark gCopiesHigh, which lets ClearProduceStacks free just
 * the part in use, while ReleaseProduceStackSpace gives back the arrays as well.
 * InitDerivationStacks sets the handles to null without freeing them, so it has to run before the
 * others.
 */
#include "grammar/derivation_stacks.h"

#include <limits>

#include "core/app_hooks.h"
#include "core/messages.h"

Hdl<int32_t> p_MemGram;
Hdl<int32_t> p_MemRul;
Hdl<int32_t> p_MemPos;
int32_t ProduceStackDepth;
int32_t ProduceStackIndex;
int CompleteDecisions;
int32_t MaxDeriv;
Hdl<int32_t> p_ItemStart;
Hdl<int32_t> p_ItemEnd;
Hdl<int32_t> p_LastStackIndex;
Hdl<TokenArray> p_ItemCopy;
int32_t DisplayStackIndex;

namespace {

// Entries of p_ItemCopy below which a work string may be kept.
int32_t gCopiesHigh = 0;

// p_ItemCopy is not listed: its entries are handles it owns, so it is resized and freed
// separately.
Hdl<int32_t>* const kIntStacks[] = {&p_MemGram, &p_MemRul, &p_MemPos, &p_ItemStart, &p_ItemEnd, &p_LastStackIndex};

// Grows but does not shrink: with 300 entries and n = 200 nothing changes. Existing entries keep
// their values and just the added ones receive fill.
template <class T>
ReturnCode Resize(Hdl<T>* p_h, int32_t n, T fill) {
  const int32_t old = *p_h == nullptr ? 0 : HandleCount(*p_h);
  if (*p_h == nullptr) {
    *p_h = GiveSpaceFor<T>(n);
    if (*p_h == nullptr) return ABORT;
  } else if (old < n && MySetHandleSize(p_h, static_cast<Size>(n) * static_cast<Size>(sizeof(T))) != OK) {
    return ABORT;
  }
  for (int32_t i = old; i < n; ++i) (**p_h)[i] = fill;
  return OK;
}

}  // namespace

ReturnCode MakeComputeSpace(int32_t n) {
  if (n <= 1) {
    if (Beta) Alert1("Err. MakeComputeSpace()");
    n = 10;
  }
  // Stacks kept from before are grown to n too: MaxDeriv must never promise room
  // that one of them lacks.
  for (Hdl<int32_t>* s : kIntStacks)
    if (Resize<int32_t>(s, n, 0) != OK) return ABORT;
  if (Resize<TokenArray>(&p_ItemCopy, n, nullptr) != OK) return ABORT;
  MaxDeriv = n;
  return DoSystem();
}

ReturnCode IncreaseComputeSpace() {
  // Computed in 64 bits so the product cannot overflow. 200 grows to 300; 1 stays 1 and is refused
  // as no growth.
  const int64_t grown = static_cast<int64_t>(MaxDeriv) * 3 / 2;
  if (grown <= MaxDeriv || grown > std::numeric_limits<int32_t>::max() / 8) return ABORT;
  const int32_t n = static_cast<int32_t>(grown);
  for (Hdl<int32_t>* s : kIntStacks)
    if (Resize<int32_t>(s, n, 0) != OK) return ABORT;
  if (Resize<TokenArray>(&p_ItemCopy, n, nullptr) != OK) return ABORT;
  // Set after the last resize: a failure above leaves the old count, which the arrays still
  // satisfy.
  MaxDeriv = n;
  return DoSystem();
}

ReturnCode ReleaseProduceStackSpace() {
  for (Hdl<int32_t>* s : kIntStacks) MyDisposeHandle(s);
  if (p_ItemCopy != nullptr) {
    const int32_t n = HandleCount(p_ItemCopy);
    for (int32_t i = 0; i < n; ++i) MyDisposeHandle(&(*p_ItemCopy)[i]);
    MyDisposeHandle(&p_ItemCopy);
  }
  gCopiesHigh = 0;
  DisplayStackIndex = 0;
  return DoSystem();
}

ReturnCode ClearProduceStacks() {
  if (p_ItemCopy != nullptr) {
    const int32_t n = HandleCount(p_ItemCopy) < gCopiesHigh ? HandleCount(p_ItemCopy) : gCopiesHigh;
    for (int32_t i = 0; i < n; ++i)
      if ((*p_ItemCopy)[i] != nullptr) MyDisposeHandle(&(*p_ItemCopy)[i]);
  }
  gCopiesHigh = 0;
  DisplayStackIndex = 0;
  return DoSystem();
}

void KeepItemCopy(int32_t i, TokenArray copy) {
  MyDisposeHandle(&(*p_ItemCopy)[i]);
  (*p_ItemCopy)[i] = copy;
  if (i >= gCopiesHigh) gCopiesHigh = i + 1;
}

void InitDerivationStacks() {
  p_MemGram = p_MemRul = p_MemPos = nullptr;
  p_ItemStart = p_ItemEnd = p_LastStackIndex = nullptr;
  p_ItemCopy = nullptr;
  ProduceStackDepth = ProduceStackIndex = 0;
  CompleteDecisions = 0;
  MaxDeriv = 200;
  DisplayStackIndex = 0;
  gCopiesHigh = 0;
}
