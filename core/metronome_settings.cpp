/*
 * Resets the metronome to striated time at one beat per second.
 */
#include "core/metronome_settings.h"

int Nature_of_time;
double Pclock;
double Qclock;

void InitMetronomeSettings() {
  Nature_of_time = 1;
  Pclock = Qclock = 1.0;
}
