#pragma once
// Produce-all: every derivation of the grammar enumerated depth first, for all its
// items or for its templates. From each state every (subgrammar, rule, position)
// that the production rules allow is applied in turn, the enumeration goes deeper,
// and the state is taken back from a stack before the next one. Each final item is
// compared with those produced before (through the repetition file "QM2.temp"),
// then printed and performed, or made into a template and written into the
// Grammar window. Templates are enumerated up to the last subgrammar that builds
// structure; the later subgrammars derive in the ordinary way.
//
// The enumeration ends: items may not outgrow the item buffer (BufferSize) without
// the user's leave (asked once: refused, every derivation that would outgrow it is
// left out), a time limit set by the user (LimCompute, TimeMax) holds for the whole
// enumeration, and a derivation that comes back to a work string (with the
// same flags) it already went through is not followed again, since it would never
// end. Rules' _repeat, _goto and _failed are not followed: every state offers every
// derivation.

#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

extern int AllOn;   // an enumeration runs

// Enumerates the items (or, with templates, the templates) of *p_gram from the
// start symbol, in the item buffer *pp_buffer. OK, ABORT, or the code that stopped it.
int ProduceAll(GramRec* p_gram, TokenArray* pp_buffer, int templates);

// The last subgrammar that holds a structural rule, confirmed or changed by the user
// (LastGrammarWanted); 0 when there is none; ABORT when cancelled.
int LastStructuralSubgrammar();

// 1 when rule irul of subgrammar igram builds structure: its right argument (past
// the part it shares with the left one) holds a master or slave marker, a
// homomorphism, or one of the signs + : ; = / \. 0 otherwise, and for a rule used
// in analysis only or without right argument.
int StructuralRule(int igram, int irul);

void InitProduceAllGlobals();
