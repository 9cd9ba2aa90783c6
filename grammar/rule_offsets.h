#pragma once
// What the two arguments of a rule share at their start and end, so that a
// rewrite need not write those parts again; and the count of bare wildcards.
// A negative context is the sign "#" (T0, 2) followed by one symbol: four words.

#include <cstdint>

#include "core/return_code.h"
#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

// leftoffset and leftnegcontext of the rule left --> right. OK, or NO when the left
// argument holds nothing but negative contexts (the rule parser refuses it).
ReturnCode FindLeftoffset(TokenArray left, TokenArray right, int32_t* p_leftoffset, int32_t* p_leftnegcontext);
// rightoffset of the rule left --> right.
int32_t FindRightoffset(TokenArray left, TokenArray right);
// How a substitution pass rewrites with a rule whose argument source is matched
// (the other argument is written). The source is read as leading negative contexts
// (leftnegcontext), a shared start, a core and a shared end: the start lies behind the
// scan position, already handled, and the end ahead of the core, left for the scan;
// both are contexts, read in the work string as it stood before the pass. Only the
// core is replaced. A rule whose core is empty inserts its target between its
// contexts; a rule whose two arguments are the same rewrites its source into itself.
struct SubstitutionParts {
  int32_t left = 0;     // item words of the shared start: the offset Found is given
  int32_t core = 0;     // item words replaced, which the scan moves past (0: an insertion)
  int32_t tstart = 0;   // first target word written
  int32_t tend = 0;     // target word the writing stops at
};
// The parts of the rule when it matches source.
SubstitutionParts SubstitutionSplit(const RuleRec& rule, TokenArray source);
// Its shared start in item words (the offset Found is given); *p_insertion: the rule
// replaces nothing and only writes between its contexts. Cheap for a rule that shares
// nothing, since the pass asks it of every rule at every symbol.
int32_t SubstitutionOffset(const RuleRec& rule, TokenArray source, bool* p_insertion);
// Number of bare "?" wildcards (T0, 1) in an array.
int32_t NumberWildCards(TokenArray a);
