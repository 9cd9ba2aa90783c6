/*
 * Copies the settings defaults into every slot of the per-channel control tables, at start-up and
 * at each reset alike.
 */
#include "core/channel_controls.h"

void ResetChannelControls() {
  // The bound is inclusive: entry 0 is reset along with channels 1 to 16.
  for (int c = 0; c <= kControlChannels; ++c) {
    PitchbendRange[c] = DeftPitchbendRange;
    VolumeControl[c] = VolumeController;
    PanoramicControl[c] = PanoramicController;
    PitchbendRate[c] = ModulationRate[c] = PressRate[c] = VolumeRate[c] = PanoramicRate[c] = SamplingRate;
  }
}

void InitChannelControls() { ResetChannelControls(); }
