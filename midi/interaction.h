#pragma once
// Interaction controls and synchronisation waits.

extern int OkWait;   // synchronisation waits (and remote events) may wait for the user
extern int CompiledIn;   // the interaction bindings reflect the Interaction document
extern int LoadedIn;     // an interaction document is loaded

// Resets the interaction tables and runs the Interaction window's text as a script.
// 1, or the script's failure code.
int CompileInteraction();

void InitInteractionGlobals();
