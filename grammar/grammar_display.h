#pragma once
// The compiled grammar, glossary and alphabet written back as text into a text
// window (the Trace window, as a rule): subgrammars with their types and tools,
// every rule with its label, weight, mode, flags, contexts, arguments (through the
// item printer) and procedures, the metronome, the time patterns and the error
// count; for the alphabet every homomorphism with the image of every terminal and
// note. The listings show the compiled form, not the user's text, and change no
// compiled data.

#include "core/return_code.h"
#include "grammar/compiled_grammar.h"

// Writes rule irul of subgrammar igram of *p_gram as one line at the insertion point
// of window w. showcurrent writes the flags' and weight's current values instead of
// the compiled ones. kshown, when not null, is a table of 128 flags, one per K
// parameter: a parameter is written with its initial value the first time only.
// label writes "gram#%ld[%ld]" before the rule, weight its weight part, mode its
// derive mode. 1 written; 0 when w is not editable, the grammar has no subgrammars or
// the rule does not exist; ABORT when an argument can't be printed or a flag index is
// out of range (the line is ended).
ReturnCode ShowRule(GramRec* p_gram, int igram, int irul, int w, int showcurrent, char* kshown, int label, int weight,
             int mode);

// Lists *p_gram at the end of window w, brought to the front, and selects the
// listing. full: the grammar (INIT line, subgrammar separators, types, derive modes),
// else the glossary; showweights writes the rule weights. 1 (also after a rule that
// can't be written); 0 when w is not editable or the grammar is empty.
int DisplayGrammar(GramRec* p_gram, int w, int showcurrent, int showweights, int full);

// Lists the alphabet at the end of the Trace window: its terminals, or every
// homomorphism with its images. 1; ABORT when an image names no terminal. The Trace
// window's changed flag stays as it was.
ReturnCode ShowAlphabet();

// ---------------------------------------------------------------------------
inline constexpr int kKShownTable = 128;   // entries of the K-shown table
