#pragma once
// Time-setting state that the production prepares.

extern int LimTimeSet;   // the time-setting stops at the computation time limit

void InitTimeSettingGlobals();
