#pragma once
// Interaction controls and synchronisation waits. OkWait, CompiledIn and LoadedIn
// are declared with the state core reads (core/engine_state.h).

#include "core/engine_state.h"

// Resets the interaction tables and runs the Interaction window's text as a script.
// 1, or the script's failure code.
int CompileInteraction();

// Undoes every binding of the interaction: keys, controllers and channels -1. One
// turn of DoSystem; its result.
int ResetInteraction();

void InitInteractionGlobals();
