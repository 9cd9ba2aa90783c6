#pragma once
// Interaction controls and synchronisation waits.

extern int OkWait;   // synchronisation waits (and remote events) may wait for the user
extern int CompiledIn;   // the interaction bindings reflect the Interaction document
extern int LoadedIn;     // an interaction document is loaded

void InitInteractionGlobals();
