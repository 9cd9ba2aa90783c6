/*
 * Holds the striated or smooth time setting, striated (1) at initialization.
 */
#include "app/metronome_settings.h"

int Nature_of_time;

void InitMetronomeSettings() { Nature_of_time = 1; }
