#pragma once
// The default performance values (stored in the settings document): what a note
// gets when nothing in the item sets its volume or panoramic, and the default
// strike mode of the strike-mode dialog.

extern int DeftVolume;      // 1..127
extern int DeftPanoramic;   // 0..127
extern int SamplingRate;    // control messages per second of continuous controls and fade-outs, 1..500
extern int StrikeAgainDefault;   // for objects that leave it to the default: 1 a NoteOn on a key already
                                 // sounding releases it and strikes it again, 0 it is not played

void InitDefaultPerformanceValues();
