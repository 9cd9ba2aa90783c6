#pragma once
// The General MIDI program of each channel, as the MIDI orchestra sets it.

inline constexpr int kMIDIchannels = 16;

extern int CurrentMIDIprogram[kMIDIchannels + 1];   // channels 1 to 16: program 1 to 128, 0 or less none
extern int TestMIDIChannel;                          // the channel the program dialogs address (1 to 16)
extern int ChangedMIDIprogram;                       // a program changed since the orchestra was set
extern int NewOrchestra;                             // the orchestra's program changes are still to be written

// The MIDI orchestra window cleared: no program on any channel, the program dialogs
// showing none, the orchestra's program changes to be written again.
void ClearOrchestra();

void InitMidiProgramGlobals();
