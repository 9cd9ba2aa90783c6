#pragma once
// Script execution state. ScriptExecOn and ScriptRecOn are declared with the state
// core reads (core/engine_state.h); the running-script list with its functions
// (core/string_list.h).

#include <cstdint>

#include "core/engine_state.h"
#include "core/string_list.h"

// The clock date (ticks) last stamped by a wait of a performance or a script;
// a performance that sees it change while script lines ran knows they waited.
extern uint32_t WhenItStarted;

// Leaves one script level: the Message window is hidden and ScriptExecOn lowered (not
// below 0). OK. A line run outside a script is wrapped in ++ScriptExecOn and this.
int EndScript();

// Ends every running script: ScriptExecOn 0, the running-script list emptied and
// made anew for 10 names. DoSystem's result, or ABORT when memory can't be had.
int ResetScriptQueue();

void InitScriptGlobals();
