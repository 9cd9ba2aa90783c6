#pragma once
// Start-up and shutdown.

int Inits();      // sets every default and makes the initial data spaces; OK or ABORT
int Shutdown();

// The control panel as it is before a grammar is compiled: "Derive further", "Save
// decisions", "Show grammar" and "Analyze" disabled, "Templates" enabled. The result of
// one turn of DoSystem.
int ResetPannel();   // closes the output files and frees the locked tables; OK
