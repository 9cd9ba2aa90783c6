#include "timing/item_timing.h"

double Pduration, Qduration, Prod, Ratio, Kpress;
int32_t Maxevent;
int OkShowExpand;
int32_t Quantization;
int QuantizeOK;
int FixedMaxQuantization;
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
  FixedMaxQuantization = 0;
  SetUpTime = 100;
}
