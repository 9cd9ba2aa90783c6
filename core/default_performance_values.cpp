#include "core/default_performance_values.h"

int DeftVolume;
int DeftPanoramic;

void InitDefaultPerformanceValues() {
  DeftVolume = 90;
  DeftPanoramic = 64;
}
