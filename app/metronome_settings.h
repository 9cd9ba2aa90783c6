#pragma once
// The settings of the Metronom dialog.

extern int Nature_of_time;   // 1 striated, 0 smooth

void InitMetronomeSettings();
