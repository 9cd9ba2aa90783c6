#include "core/control_rates.h"

int PitchbendRate[kRateSlots], VolumeRate[kRateSlots], ModulationRate[kRateSlots], PressRate[kRateSlots],
    PanoramicRate[kRateSlots];

namespace {
constexpr int kDefaultSamplingRate = 50;
}

void InitControlRates() {
  for (int c = 0; c < kRateSlots; ++c)
    PitchbendRate[c] = VolumeRate[c] = ModulationRate[c] = PressRate[c] = PanoramicRate[c] = kDefaultSamplingRate;
}
