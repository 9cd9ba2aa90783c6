#include "timing/performance.h"

uint32_t ComputeStart;
int32_t MaxComputeTime;
int PlayFromInsertionPoint;

void InitPerformanceGlobals() {
  ComputeStart = 0;
  MaxComputeTime = 0;
  PlayFromInsertionPoint = 0;
}
