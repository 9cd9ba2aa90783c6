#include "timing/time_setting.h"

int LimTimeSet;

void InitTimeSettingGlobals() { LimTimeSet = 0; }
