#include "timing/continuous_control.h"

#include <initializer_list>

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
  p_Oldvalue = GiveSpaceFor<OldValue>(kMIDIchannels);
  if (p_Oldvalue == nullptr) return ABORT;
  return ForgetOldValues();
}
