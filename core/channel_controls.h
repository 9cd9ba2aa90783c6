#pragma once
// The per-channel settings of MIDI control that items change while they are read
// (_pitchrange, the control rates, _volumecontrol, _pancontrol) and that the
// continuous controls are performed with, reset to the settings defaults before
// every item and with a new project. The tables (17 entries: channels 1 to 16, and
// entry 0) are with the state a project reset gives back (core/engine_state.h) and
// the control rates (core/control_rates.h); the defaults are the settings'
// (core/default_performance_values.h).

#include "core/control_rates.h"
#include "core/default_performance_values.h"
#include "core/engine_state.h"

inline constexpr int kControlChannels = 16;   // MIDI channels 1..16
static_assert(kChannelSlots == kControlChannels + 1);

// Every channel back to the defaults: the pitch-bend range, the two controller
// numbers, and SamplingRate for the five rates.
void ResetChannelControls();

void InitChannelControls();   // every channel reset to the defaults
