#include "scripts/timed_wait.h"

uint32_t WaitEndDate;
uint32_t LapWait;

void InitTimedWaitGlobals() { WaitEndDate = LapWait = 0; }
