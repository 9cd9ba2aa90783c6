#pragma once
// The MIDI listener: what long tasks poll between their steps so that MIDI input
// (thru, keyboard entry, interaction keys) is handled while they run, and the
// performance state that the input changes.

extern int PedalOrigin;     // first tempo-pedal value since the tempo was reset, -1 none
extern int PedalPosition;   // the tempo pedal's last value
extern double OldPclock, OldQclock;   // the metronome when the pedal first moved
extern int Nalpha;          // the pedal's tempo factor in percent, 100 at rest
extern int SynchroSignal;   // 0 play now or repeat, 1 start-play received, 2 repeat forever
extern int Newstatus;       // the tempo, the nature of time or the constraints were changed by MIDI input:
                            // the performance has the item computed again

// Drains pending MIDI input. 1 normally, or a stop or event code (ENDREPEAT, ABORT,
// QUICK, AGAIN, RESUME, QUIT) that the task passes up.
int ListenMIDI(int x, int y, int z);

void InitMidiListenerGlobals();
