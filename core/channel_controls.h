#pragma once
// The per-channel settings of MIDI control that items change while they are read
// (_pitchrange, the control rates, _volumecontrol, _pancontrol) and that the
// continuous controls are performed with, and the settings defaults they are reset
// to before every item and with a new project. Tables hold 17 entries: channels 1
// to 16, and entry 0.

inline constexpr int kControlChannels = 16;   // MIDI channels 1..16

// Settings defaults (stored in the settings document).
extern int DeftVelocity;          // velocity of an object whose item sets none (64)
extern int VolumeController;      // controller number of volume (7)
extern int PanoramicController;   // controller number of panoramic (10)
extern int DeftPitchbendRange;    // cents of the full bend; 0: pitch bends are written as raw values

// Per channel.
extern int PitchbendRange[kControlChannels + 1];     // cents of the full bend, 0 raw values
extern int VolumeControl[kControlChannels + 1];      // controller that sets the volume
extern int PanoramicControl[kControlChannels + 1];   // controller that sets the panoramic
extern int PitchbendRate[kControlChannels + 1];      // messages per second of each continuous control
extern int ModulationRate[kControlChannels + 1];
extern int PressRate[kControlChannels + 1];
extern int VolumeRate[kControlChannels + 1];
extern int PanoramicRate[kControlChannels + 1];

// Every channel back to the defaults: the pitch-bend range, the two controller
// numbers, and SamplingRate for the five rates.
void ResetChannelControls();

void InitChannelControls();   // the defaults, then every channel reset to them
