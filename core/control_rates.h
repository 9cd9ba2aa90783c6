#pragma once
// The sampling rates of the continuous controls: how many messages per second a
// changing pitch bend, volume, modulation, pressure or panoramic value sends on a
// MIDI channel. Items set them with _pitchrate, _volumerate, _modrate, _pressrate
// and _panrate; each starts at the default rate of the settings.

inline constexpr int kRateSlots = 17;   // channel slots 0..16; the channels are 1..16

// Messages per second, by channel 1..16.
extern int PitchbendRate[kRateSlots];
extern int VolumeRate[kRateSlots];
extern int ModulationRate[kRateSlots];
extern int PressRate[kRateSlots];
extern int PanoramicRate[kRateSlots];

// Start-up: every channel at the default sampling rate, 50 messages per second.
void InitControlRates();
