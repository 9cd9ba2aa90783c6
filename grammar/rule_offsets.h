#pragma once
// What the two arguments of a rule share at their start and end, so that a
// rewrite need not write those parts again; and the count of bare wildcards.
// A negative context is the sign "#" (T0, 2) followed by one symbol: four words.

#include <cstdint>

#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

// leftoffset and leftnegcontext of the rule left --> right. OK, or NO when the left
// argument holds nothing but negative contexts (the rule parser refuses it).
int FindLeftoffset(TokenArray left, TokenArray right, int32_t* p_leftoffset, int32_t* p_leftnegcontext);
// rightoffset of the rule left --> right.
int32_t FindRightoffset(TokenArray left, TokenArray right);
// The offsets a substitution pass uses when it rewrites with the rule, whose
// argument source is being matched (the other one is written). The shared start
// is matched behind the scan, already copied, and the shared end is left for the
// scan to copy, so the two may not overlap in either argument: without the bound
// "a --> a a" wrote nothing at all.
void SubstitutionOffsets(const RuleRec& rule, TokenArray source, int32_t* p_left, int32_t* p_right);
// Number of bare "?" wildcards (T0, 1) in an array.
int32_t NumberWildCards(TokenArray a);
