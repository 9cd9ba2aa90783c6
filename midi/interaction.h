#pragma once
// Interaction controls and synchronisation waits. OkWait, CompiledIn and LoadedIn
// are declared with the state core reads (core/engine_state.h).

#include <cstdint>

#include "core/engine_state.h"
#include "grammar/k_parameters.h"

// The MIDI input that sets each K parameter 1..127 (ParamKey, the key whose NoteOn
// velocity sets it; ParamControl, the controller whose value sets it; -1 unbound) is
// in core/engine_state.h, since a project reset gives it back.

// Resets the interaction tables and runs the Interaction window's text as a script.
// 1, or the script's failure code.
int CompileInteraction();

// Undoes every binding of the interaction: keys, controllers and channels -1. One
// turn of DoSystem; its result.
int ResetInteraction();

void InitInteractionGlobals();

// After a change of note convention the Interaction window shows its notes in the new
// names: 1 (nothing loaded, or reprinted), 0 when the document does not compile.
int UpdateInteraction();
