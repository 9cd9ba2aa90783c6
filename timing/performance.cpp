#include "timing/performance.h"

uint32_t ComputeStart;
int32_t MaxComputeTime;

void InitPerformanceGlobals() {
  ComputeStart = 0;
  MaxComputeTime = 0;
}
