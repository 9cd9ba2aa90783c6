#include "timing/item_timing.h"

#include "core/memory.h"
#include "core/return_code.h"

double Pduration, Qduration, Prod, Ratio, Kpress;
int32_t Maxevent;
int OkShowExpand;
int32_t Quantization;
int QuantizeOK;
int32_t SetUpTime;

void InitItemTiming() {
  Pduration = 0.;
  Qduration = 1.;
  Prod = 1.;
  Ratio = 0.;
  Kpress = 1.;
  Maxevent = 0;
  OkShowExpand = 0;
  Quantization = 10;
  QuantizeOK = 1;
  SetUpTime = 100;
}

int PolyMake(TokenArray* pp_item, double* p_maxseqapprox, int /*mergesilences*/) {
  if (CheckEmergency() != OK) return ABORT;
  Pduration = 0.;
  Qduration = 1.;
  OkShowExpand = 0;
  Prod = Ratio = Kpress = 1.;
  Maxevent = 3;
  if (p_maxseqapprox != nullptr) *p_maxseqapprox = 10.;
  if (pp_item == nullptr || *pp_item == nullptr) return ABORT;
  // The expansion of polymetric structures joins here; until then no item is
  // expanded, and the callers go on with the item as it stands.
  return 0;
}
