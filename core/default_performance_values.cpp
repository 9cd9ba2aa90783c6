#include "core/default_performance_values.h"

int DeftVolume;
int DeftPanoramic;
int SamplingRate;
int StrikeAgainDefault;

void InitDefaultPerformanceValues() {
  DeftVolume = 90;
  DeftPanoramic = 64;
  SamplingRate = 50;
  StrikeAgainDefault = 1;
}
