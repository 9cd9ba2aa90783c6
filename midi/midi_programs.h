#pragma once
// The General MIDI program of each channel, as the MIDI orchestra and the program
// dialogs set it, and what those dialogs show of it: the program dialog (buttons 1 to
// 128 for the programs, field 130 the channel, field 133 the program's name) and the
// sixteen-channel dialog (buttons 2 to 17 for the channels 1 to 16).

#include <string>

#include "core/return_code.h"

inline constexpr int kMIDIchannels = 16;
inline constexpr int kMIDIprograms = 128;
inline constexpr int kProgramChannelField = 130;   // the program dialog's channel
inline constexpr int kProgramNameField = 133;      // the program dialog's name of the program
inline constexpr int kLitButton = 10;              // the highlight of the chosen program and channel

extern int CurrentMIDIprogram[kMIDIchannels + 1];   // channels 1 to 16: program 1 to 128, 0 or less none
extern int TestMIDIChannel;                          // the channel the program dialogs address (1 to 16)
extern int ChangedMIDIprogram;                       // a program changed since the orchestra was set
extern int NewOrchestra;                             // the orchestra's program changes are still to be written

// The MIDI orchestra window cleared: no program on any channel, the program dialogs
// showing none, the orchestra's program changes to be written again.
void ClearOrchestra();

// "[%ld] %s", the program and its General MIDI name ("[%ld]" when the names are not
// loaded); "[unknown instrument]" for no program (outside 1..128).
std::string ProgramText(int program);

// The program dialog's button of program (1 to 128), and the sixteen-channel
// dialog's button of channel (1 to 16), given the highlight state (0 unlit,
// kLitButton lit). Anything out of range, or a dialog not made, is left alone.
void HiliteProgramButton(int program, int state);
void HiliteChannelButton(int channel, int state);

// When TestMIDIChannel has a program, its text ("[%ld] %s") into the program
// dialog's name field; otherwise nothing. Reads TestMIDIChannel, CurrentMIDIprogram. OK.
ReturnCode WritePatchName();

void InitMidiProgramGlobals();
