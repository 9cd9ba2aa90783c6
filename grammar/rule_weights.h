#pragma once
// Rule weights: every rule carries the weight written in the grammar text and the
// current weight that the derivation uses and changes. The weight reset copies one
// into the other before a production; learning counts the uses of each rule in the
// analysis of items and makes the counts the new weights; the written weights can
// be set all at once and are written back into the Grammar window's text.

#include "core/return_code.h"

extern int Varweight;   // some rule changes its weight at each use (a written increment)
extern int Flagthere;   // some rule carries flags
extern int ResetDone;   // the weights were reset since the last production step

// For every rule that has both arguments, by mode: 0 current weight = written
// weight; 1 current weight = 0 (before learning); 2 written weight = current weight
// (keep what was learned); 3 written weight += current weight (add what was
// learned, summed in 64 bits and kept within 0..2147483647). Sets Varweight and
// Flagthere from those rules and ResetDone; returns Varweight, 0 without a compiled
// grammar, ABORT (nothing changed) for a mode outside 0..3.
ReturnCode ResetRuleWeights(int mode);

// Writes the written weight of every rule into its line of the Grammar window: the
// number of a weight already written is replaced, a rule without weight receives
// " <n> " at the weight position. Lines of the time-pattern and template sections
// and the INIT line are left alone, and so is a weight written as a K parameter. 1;
// 0 when the Grammar window is empty.
int AdjustWeights();

// The command that gives every rule one written weight: offers to save the current
// weights first, asks for the value (not negative) and writes it into the text. 1
// (done or cancelled); 0 when the grammar can't be compiled or is empty; or the
// result of AdjustWeights.
int SetWeights();

// The last subgrammar in which an enumeration tries every rule: n itself with one
// subgrammar, for n = 1, or under a script or a remote event; otherwise the user's
// answer in 1 .. the subgrammar count, or ABORT when cancelled.
int LastGrammarWanted(int n);

// The learn-weights button: analyses the selection and learns weights from it.
// RESUME while another task runs; 0 when the grammar can't be compiled; 1 when it is
// not a true grammar (told why); else the result of the analysis.
int LearnWeights();

void InitRuleWeightGlobals();
