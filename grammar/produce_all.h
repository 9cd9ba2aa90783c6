#pragma once
// Produce-all: every derivation of the grammar enumerated depth first, for all
// its items or for its templates.

#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

// Enumerates the items (or, with templates, the templates) of *p_gram from the
// start symbol, in the item buffer *pp_buffer. OK, ABORT, or the code that stopped it.
int ProduceAll(GramRec* p_gram, TokenArray* pp_buffer, int templates);
