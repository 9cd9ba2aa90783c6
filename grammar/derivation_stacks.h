#pragma once
// The stacks of a derivation: the decisions it made (subgrammar, rule, position),
// so that it can be replayed, undone and saved, and the work strings it displayed
// in the Trace window, so that undo can step back to them. The stacks are made
// together for MaxDeriv entries and grow together.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/tokens.h"

extern Hdl<int32_t> p_MemGram;          // decision i: its subgrammar
extern Hdl<int32_t> p_MemRul;           // its rule
extern Hdl<int32_t> p_MemPos;           // the position where the rule was applied
extern int32_t ProduceStackDepth;       // decisions recorded; -1 when they were lost
extern int32_t ProduceStackIndex;       // replay cursor
extern int CompleteDecisions;           // the recorded decisions describe a whole derivation
extern int32_t MaxDeriv;                // entries of each stack

extern Hdl<int32_t> p_ItemStart;        // display i: first offset of its work string in the Trace window
extern Hdl<int32_t> p_ItemEnd;          // its end offset
extern Hdl<int32_t> p_LastStackIndex;   // ProduceStackIndex at that display
extern Hdl<TokenArray> p_ItemCopy;      // the work string shown, kept so that undo need not read the text back
extern int32_t DisplayStackIndex;       // displays on the stack

// Makes each stack, or grows one kept from before, to n entries (n at most 1 is taken as 10);
// MaxDeriv = n. DoSystem's result, or ABORT.
ReturnCode MakeComputeSpace(int32_t n);
// MaxDeriv x 3 / 2, every stack grown to it. DoSystem's result, or ABORT.
ReturnCode IncreaseComputeSpace();
// Frees the stacks and the work strings kept. DoSystem's result.
ReturnCode ReleaseProduceStackSpace();
// Empties the stacks for a new derivation: the work strings kept are freed, the
// stacks keep their room, so that a long derivation after another does not grow
// them again from the start. DoSystem's result.
ReturnCode ClearProduceStacks();
// Keeps copy as the work string of display i (disposing the one there), i inside
// p_ItemCopy.
void KeepItemCopy(int32_t i, TokenArray copy);

void InitDerivationStacks();
