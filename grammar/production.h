#pragma once
// Production: the produce command's task. It prepares a production (checks,
// compilation, the grammar's INIT line, MIDI reset, weights and flags), takes the
// start string, derives it with the compiled grammar, prints the item into the
// output window and hands it to the player; while improvising it goes on item after
// item. Produce-all and templates hand over to the enumeration.

#include <cstdint>

#include "core/engine_state.h"  // ItemNumber, IgnoreUndefinedVariables
#include "grammar/tokens.h"

extern int32_t DataOrigin, DataEnd;    // text span of the last item printed in the output window
extern int Final;                      // the item in the buffer is a finished derivation

// Produces from the start string in text window w (wStartString), or from the item
// in *pp_buffer when it is given: the buffer is then owned by the call, released at
// its end and *pp_buffer set to null. replay: replays the recorded decisions and
// skips the busy and undefined-variable checks; templates: makes the templates.
// OK; 0 when refused or nothing was produced; RESUME while another task runs;
// ABORT; QUIT; or the stop code that ended the derivation or the performance.
int ProduceItems(int w, int replay, int templates, TokenArray* pp_buffer);

// 1 when the item is final: no start symbol and no variable that the grammar or the
// glossary could rewrite; else 0.
int NoVariable(const TokenArray* pp_item);

void InitProductionGlobals();
