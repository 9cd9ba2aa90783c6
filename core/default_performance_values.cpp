#include "core/default_performance_values.h"

int DeftVolume;
int DeftPanoramic;
int SamplingRate;

void InitDefaultPerformanceValues() {
  DeftVolume = 90;
  DeftPanoramic = 64;
  SamplingRate = 50;
}
