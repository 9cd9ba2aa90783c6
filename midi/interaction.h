#pragma once
// Interaction controls and synchronisation waits. OkWait, CompiledIn and LoadedIn
// are declared with the state core reads (core/engine_state.h).

#include "core/engine_state.h"

// Resets the interaction tables and runs the Interaction window's text as a script.
// 1, or the script's failure code.
int CompileInteraction();

void InitInteractionGlobals();

// After a change of note convention the Interaction window shows its notes in the new
// names: 1 (nothing loaded, or reprinted), 0 when the document does not compile.
int UpdateInteraction();
