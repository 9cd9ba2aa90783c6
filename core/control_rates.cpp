/*
 * Fills all slots of the five rate tables, slot 0 included, from SamplingRate, which must
 * therefore be set first.
 */
#include "core/control_rates.h"

#include "core/default_performance_values.h"

int PitchbendRate[kRateSlots], VolumeRate[kRateSlots], ModulationRate[kRateSlots], PressRate[kRateSlots],
    PanoramicRate[kRateSlots];

void InitControlRates() {
  for (int c = 0; c < kRateSlots; ++c)
    PitchbendRate[c] = VolumeRate[c] = ModulationRate[c] = PressRate[c] = PanoramicRate[c] = SamplingRate;
}
