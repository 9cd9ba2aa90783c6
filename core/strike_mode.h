#pragma once
// The default strike mode of the strike-mode dialog (StrikeModePtr: radios 2 strike
// again and 4 don't; stored in the settings document): what a NoteOn does on a key
// that already sounds, for the objects that leave it to the default (p_StrikeAgain
// -1) and for simple notes.

extern int StrikeAgainDefault;   // 1: the key is released and struck again; 0: the NoteOn is not played

// Shows StrikeAgainDefault in the strike mode dialog's radios. 1.
int SetDefaultStrikeMode();

void InitStrikeMode();
