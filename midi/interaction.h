#pragma once
// Interaction controls: the bindings of performance actions to MIDI input
// (core/interaction_tables.h), the interaction document of the Interaction window
// that binds them, and its printing. OkWait, CompiledIn and LoadedIn are declared
// with the state core reads (core/engine_state.h).

#include <cstdint>

#include "core/engine_state.h"
#include "core/interaction_tables.h"
#include "core/return_code.h"
#include "grammar/k_parameters.h"

// Resets the interaction tables and runs the Interaction window's text as a script in
// compile mode. A line that is not a binding, a note convention or the script's first
// line is refused before any runs (it is named in the Trace window). 1 when compiled;
// QUIT; else the code that stopped it, after "Stopped compiling interaction." in the
// Trace window, with the bindings in force before the compilation given back and
// CompiledIn 0.
ReturnCode CompileInteraction();

// Undoes every binding of the interaction: channels -1, the tags, K parameters and
// input scripts unbound; the action keys stay. One turn of DoSystem; its result.
ReturnCode ResetInteraction();

// Rewrites the text of window w (normally Interaction) from the bindings, in the
// current note convention, and leaves it unchanged. 1, or 0 for a window above 38.
ReturnCode PrintInteraction(int w);

// After a change of note convention the Interaction window shows its notes in the new
// names: 1 (nothing loaded, or reprinted), 0 when the document does not compile.
ReturnCode UpdateInteraction();

// Whether script instruction n may be a line of an interaction document: a binding,
// a note convention, the reset of the interaction or the first line of a script.
bool IsInteractionInstruction(int n);

void InitInteractionGlobals();
