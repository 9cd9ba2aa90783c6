#pragma once
// The default performance values and the default strike mode (stored in the settings
// document), with their floating dialogs (DefaultPerformanceValuesPtr: fields 3, 4,
// 7, 8, 10 and 12; StrikeModePtr: radios 2 strike again and 4 don't): what a note
// gets when nothing in the item sets its volume, velocity or panoramic, the
// controllers that carry volume and panoramic, and the sampling rate of continuous
// controls.

extern int DeftVolume;            // 1..127, typically 90
extern int DeftVelocity;          // 1..127, typically 64
extern int DeftPanoramic;         // 0..127, typically 64
extern int PanoramicController;   // 0..127, typically 10
extern int VolumeController;      // 0..127, typically 7
extern int SamplingRate;          // control messages per second of continuous controls and fade-outs, 1..500
extern int StrikeAgainDefault;    // 1: a NoteOn meeting the same note already on strikes it again

// Shows the six values with "%ld". 1.
int SetDefaultPerformanceValues();
// Reads the six fields in that order, each as the whole part of its number, and stops
// at the first value out of range: its message ("Default volume should be in range
// 1..127 (typ. 90). Can't accept %ld" and the like), the dialog shown in front, the
// typical value written into the field, 0 returned; the global keeps its value and
// those read before it are stored. OK.
int GetDefaultPerformanceValues();
// Shows StrikeAgainDefault in the strike mode dialog's radios. 1.
int SetDefaultStrikeMode();

void InitDefaultPerformanceValues();
