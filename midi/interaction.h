#pragma once
// Interaction controls and synchronisation waits. OkWait, CompiledIn and LoadedIn
// are declared with the state core reads (core/engine_state.h).

#include <cstdint>

#include "core/engine_state.h"
#include "grammar/k_parameters.h"

// The MIDI input that sets each K parameter 1..127, -1 unbound: the key whose
// NoteOn velocity sets it, and the controller whose value sets it.
extern int32_t ParamKey[MAXPARAMCTRL + 1];
extern int32_t ParamControl[MAXPARAMCTRL + 1];

// Resets the interaction tables and runs the Interaction window's text as a script.
// 1, or the script's failure code.
int CompileInteraction();

void InitInteractionGlobals();
