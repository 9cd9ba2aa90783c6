#include "timing/continuous_control.h"

#include <initializer_list>

#include "core/default_performance_values.h"
#include "core/engine_state.h"
#include "core/return_code.h"

Hdl<OldValue> p_Oldvalue;
char ChangedSwitch[kMIDIchannels], ChangedPitchbend[kMIDIchannels], ChangedPressure[kMIDIchannels],
    ChangedModulation[kMIDIchannels], ChangedVolume[kMIDIchannels], ChangedPanoramic[kMIDIchannels];

int ForgetOldValues() {
  if (p_Oldvalue == nullptr || HandleCount(p_Oldvalue) < kMIDIchannels) return ABORT;
  for (int c = 0; c < kMIDIchannels; ++c) (*p_Oldvalue)[c] = OldValue{255, 255, 255, 0, -1, -1};
  return OK;
}

int InitContinuousControl() {
  for (char* flags : {ChangedSwitch, ChangedPitchbend, ChangedPressure, ChangedModulation, ChangedVolume,
                      ChangedPanoramic})
    for (int c = 0; c < kMIDIchannels; ++c) flags[c] = 0;
  for (int c = 0; c < kChannelSlots; ++c)
    PressRate[c] = PitchbendRate[c] = ModulationRate[c] = VolumeRate[c] = PanoramicRate[c] = SamplingRate;
  p_Oldvalue = GiveSpaceFor<OldValue>(kMIDIchannels);
  if (p_Oldvalue == nullptr) return ABORT;
  return ForgetOldValues();
}

double GetTableValue(double alpha, int32_t imax, Hdl<Coordinates> coords, double start, double end) {
  if (!(alpha >= 0.)) alpha = 0.;
  if (alpha > 1.) alpha = 1.;
  if (imax == 0) return start + (end - start) * alpha;
  if (imax < 0 || coords == nullptr || imax > HandleCount(coords)) return Infpos;
  const Coordinates* p = *coords;
  const double x = alpha * p[imax - 1].x;
  int32_t i = 0;
  while (i < imax && p[i].x < x) ++i;
  if (i == imax) return Infpos;   // abscissas that fall back below the last one
  if (i == 0) return p[0].y;
  if (p[i - 1].x >= p[i].x) return Infpos;
  return p[i - 1].y + (p[i].y - p[i - 1].y) * (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
}
