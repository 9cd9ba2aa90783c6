/*
 * Builds, resets, grows and frees the record a performance keeps for one line. A record starts
 * with its standard parameters, gains entries on demand through ParamSlot, and is cleared between
 * passes without shrinking. Breakpoint tables reached through coords are never freed here, since
 * the objects own them.
 */
#include "timing/performance_params.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kFirstParams = 10;   // entries made for a line that has none

void FreeKeyCopies(SequencePerformance& sp) {
  for (Hdl<ParamPerformance>& copy : sp.keyparams) MyDisposeHandle(&copy);
}

}  // namespace

Hdl<SequencePerformance> NewSequencePerformance() {
  Hdl<SequencePerformance> h = GiveSpaceFor<SequencePerformance>(1);
  if (h == nullptr) return nullptr;
  **h = SequencePerformance{};
  (*h)->params = GiveSpaceFor<ParamPerformance>(kStandardParams);
  if ((*h)->params == nullptr) {
    MyDisposeHandle(&h);
    return nullptr;
  }
  std::fill(*(*h)->params, *(*h)->params + kStandardParams, ParamPerformance{});
  (*h)->numberparams = kStandardParams;
  (*h)->xpandkey = -1;
  return h;
}

ReturnCode ClearSequencePerformance(Hdl<SequencePerformance> h) {
  if (h == nullptr) return ABORT;
  SequencePerformance& sp = **h;
  FreeKeyCopies(sp);
  std::fill(std::begin(sp.level), std::end(sp.level), 0);
  // Bounded by both the recorded count and the real table size; a null table gives 0 and so ABORT,
  // though key copies and levels are already cleared by then.
  const int32_t n = sp.params != nullptr ? std::min(sp.numberparams, HandleCount(sp.params)) : 0;
  if (n < kStandardParams) return ABORT;
  for (int32_t i = 0; i < n; ++i) (*sp.params)[i].active = 0;
  return OK;
}

ParamPerformance* ParamSlot(Hdl<SequencePerformance> h, int32_t p) {
  if (h == nullptr || p < 0) return nullptr;
  SequencePerformance& sp = **h;
  if (sp.params == nullptr) {
    sp.params = GiveSpaceFor<ParamPerformance>(kFirstParams);
    if (sp.params == nullptr) return nullptr;
    std::fill(*sp.params, *sp.params + kFirstParams, ParamPerformance{});
  }
  const int32_t had = HandleCount(sp.params);
  // With 10 entries, p = 12 grows the table to 13 and blanks entries 10 to 12; p = 3 changes no
  // size.
  if (p >= had) {
    if (MySetHandleSize(&sp.params, static_cast<Size>(p + 1) * static_cast<Size>(sizeof(ParamPerformance))) != OK)
      return nullptr;
    std::fill(*sp.params + had, *sp.params + p + 1, ParamPerformance{});
  }
  sp.numberparams = std::max(sp.numberparams, p + 1);
  return &(*sp.params)[p];
}

void DisposeSequencePerformance(Hdl<SequencePerformance>* p_h) {
  if (p_h == nullptr || *p_h == nullptr) return;
  // Copies and parameters go first, being reachable only through the record.
  FreeKeyCopies(***p_h);
  MyDisposeHandle(&(**p_h)->params);
  MyDisposeHandle(p_h);
}
