#include "timing/item_timing.h"

double Pduration, Qduration, Prod, Ratio, Kpress;
int32_t Maxevent;

void InitItemTiming() {
  Pduration = 0.;
  Qduration = 1.;
  Prod = 1.;
  Ratio = 0.;
  Kpress = 1.;
  Maxevent = 0;
}
