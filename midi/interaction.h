#pragma once
// Interaction controls and synchronisation waits.

extern int OkWait;   // synchronisation waits (and remote events) may wait for the user

void InitInteractionGlobals();
