#pragma once
// The default performance values (stored in the settings document): what a note
// gets when nothing in the item sets its volume or panoramic.

extern int DeftVolume;      // 1..127
extern int DeftPanoramic;   // 0..127
extern int SamplingRate;    // control messages per second of continuous controls and fade-outs, 1..500

void InitDefaultPerformanceValues();
