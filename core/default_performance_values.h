#pragma once
// The default performance values (stored in the settings document): what a note
// gets when nothing in the item sets its volume or panoramic, and what the
// per-channel tables of a performance start from.

extern int DeftVolume;            // 1..127
extern int DeftPanoramic;         // 0..127
extern int DeftVelocity;          // velocity of an object whose item sets none (64)
extern int VolumeController;      // the controller of the volume (7)
extern int PanoramicController;   // the controller of the panoramic (10)
extern int SamplingRate;          // messages a second of a continuous control (50)
extern int DeftPitchbendRange;    // cents of a full pitch bend; 0: values are raw

void InitDefaultPerformanceValues();
