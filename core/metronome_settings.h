#pragma once
// The settings of the Metronom dialog: the metronome as Qclock beats in Pclock
// seconds (Pclock 0: no clock) and the nature of time. The tempo procedures of
// grammars and items change them (grammar/metronome_procedures.h).

extern int Nature_of_time;   // 1 striated, 0 smooth
extern double Pclock;        // seconds of Qclock beats; 0 when there is no clock
extern double Qclock;

void InitMetronomeSettings();
