#pragma once
// The grammar spaces: allocation and release of the compiled grammar (Gram with
// its subgrammar and rule tables), the glossary (GlossGram) and the tables that a
// grammar compilation needs beside them. Every release is safe on tables that were
// never allocated, so that the grammar space is always either complete or empty.

#include "core/return_code.h"
#include "grammar/compiled_grammar.h"

// Makes sure the variable, flag and script-line tables exist, pre-scans the Grammar
// window for the numbers of subgrammars and rules, and allocates Gram.p_subgram for
// subgrammars 0..MaxGram. OK, or ABORT (memory, or an emergency stop pending).
ReturnCode GetGrammarSpace();

// Frees every rule of Gram with its arguments, contexts and flag lists, the rule
// and subgrammar tables and the INIT: line, resets the grammar's counters, then
// releases the flag space; returns the result of ReleaseFlagSpace.
ReturnCode ReleaseGrammarSpace();

// Frees the glossary's rules and tables; the glossary bits of the variables are
// forgotten. OK, or ABORT when GlossGram.p_subgram had no room for subgrammar 1 (the
// damaged table is dropped all the same, and the glossary left empty).
ReturnCode ReleaseGlossarySpace();
