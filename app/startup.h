#pragma once
// Start-up and shutdown.

int Inits();      // sets every default and makes the initial data spaces; OK or ABORT
int Shutdown();   // closes the output files and frees the locked tables; OK
