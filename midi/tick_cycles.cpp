#include "midi/tick_cycles.h"

int ResetTickFlag;

void InitTickCycles() { ResetTickFlag = 1; }
