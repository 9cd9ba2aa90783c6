#pragma once
// The default performance values (stored in the settings document), with their
// floating dialog (DefaultPerformanceValuesPtr: fields 3, 4, 7, 8, 10 and 12): what a
// note gets when nothing in the item sets its volume, velocity or panoramic, the
// controllers that carry volume and panoramic, the sampling rate of continuous
// controls, and what the per-channel tables of a performance start from.

#include "core/return_code.h"

extern int DeftVolume;            // 1..127, typically 90
extern int DeftVelocity;          // 1..127, typically 64
extern int DeftPanoramic;         // 0..127, typically 64
extern int PanoramicController;   // 0..127, typically 10
extern int VolumeController;      // 0..127, typically 7
extern int SamplingRate;          // control messages per second of continuous controls and fade-outs, 1..500
extern int DeftPitchbendRange;    // cents of a full pitch bend; 0: values are raw

// Shows the six values with "%ld". 1.
int SetDefaultPerformanceValues();
// Reads the six fields in that order, each as the whole part of its number, and stops
// at the first value out of range: its message ("Default volume should be in range
// 1..127 (typ. 90). Can't accept %ld" and the like), the dialog shown in front, the
// typical value written into the field, 0 returned; the global keeps its value and
// those read before it are stored. OK.
ReturnCode GetDefaultPerformanceValues();

void InitDefaultPerformanceValues();
