#pragma once
// Start-up and shutdown.

#include <cstdint>

extern uint64_t SessionTime;   // the clock (microseconds) when the session started, or when it was reset

int Inits();      // sets every default and makes the initial data spaces; OK or ABORT
int Shutdown();   // closes the output files and frees the locked tables; OK
