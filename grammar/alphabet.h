#pragma once
// The alphabet compiler: two passes over the Alphabet window, the first counting
// terminals and homomorphisms, the second filling the tables that the first sized.
//
// The window holds header lines naming the prototypes, keyboard, Csound and
// orchestra documents, lines of terminal names separated by blanks and, when any
// line maps names with "-->", sections of homomorphisms: a label line (the
// homomorphism's name), lines such as "a --> b --> c", and a line beginning "--"
// that ends the section. A "TIMEPATTERNS:" section is left to the pattern compiler.

#include <cstdint>

#include "core/engine_state.h"  // CompiledAl, NoAlphabet
#include "core/return_code.h"

// Compiles the Alphabet window: OK; 0 for errors in the text (after "Can't compile
// alphabet"); ABORT; or a stop code of the interrupt poll.
ReturnCode CompileAlphabet();

// One pass over the window (countonly 1: counting). 1, 0 with errors, or a stop code.
ReturnCode ReadAlphabet(int countonly);

// The terminal names of one line; with images the line is a chain a --> b --> c,
// each name mapped to the next by the last homomorphism read. 0, an error code, or ABORT.
int GetVoks(const char* line, int countonly, int images);

// After blanks from *p_pos (left on the name's first character): the length of the
// terminal name there, or -1 after a message when no name can start there.
int GetVok(const char* line, int32_t* p_pos);

ReturnCode GetAlphabetSpace();       // the tables for the counted sizes, then "_" and "-"; OK or ABORT
ReturnCode ReleaseAlphabetSpace();   // frees every alphabet table; grammar and glossary uncompiled; OK or ABORT

void InitAlphabetGlobals();
