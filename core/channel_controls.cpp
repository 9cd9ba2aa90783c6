#include "core/channel_controls.h"

#include "core/default_performance_values.h"

int DeftVelocity;
int VolumeController;
int PanoramicController;
int DeftPitchbendRange;

int PitchbendRange[kControlChannels + 1];
int VolumeControl[kControlChannels + 1];
int PanoramicControl[kControlChannels + 1];
int PitchbendRate[kControlChannels + 1];
int ModulationRate[kControlChannels + 1];
int PressRate[kControlChannels + 1];
int VolumeRate[kControlChannels + 1];
int PanoramicRate[kControlChannels + 1];

void ResetChannelControls() {
  for (int c = 0; c <= kControlChannels; ++c) {
    PitchbendRange[c] = DeftPitchbendRange;
    VolumeControl[c] = VolumeController;
    PanoramicControl[c] = PanoramicController;
    PitchbendRate[c] = ModulationRate[c] = PressRate[c] = VolumeRate[c] = PanoramicRate[c] = SamplingRate;
  }
}

void InitChannelControls() {
  DeftVelocity = 64;
  VolumeController = 7;
  PanoramicController = 10;
  DeftPitchbendRange = 0;
  ResetChannelControls();
}
