#include "core/default_performance_values.h"

int DeftVolume;
int DeftPanoramic;
int DeftVelocity;
int VolumeController;
int PanoramicController;
int SamplingRate;
int DeftPitchbendRange;

void InitDefaultPerformanceValues() {
  DeftVolume = 90;
  DeftPanoramic = 64;
  DeftVelocity = 64;
  VolumeController = 7;
  PanoramicController = 10;
  SamplingRate = 50;
  DeftPitchbendRange = 0;
}
