#pragma once
// Rule weights: every rule carries the weight written in the grammar text and the
// current weight that the derivation uses and changes. The weight reset copies one
// into the other before a production.

extern int Varweight;   // some rule changes its weight at each use (a written increment)
extern int Flagthere;   // some rule carries flags
extern int ResetDone;   // the weights were reset since the last production step

// Mode 0: every rule that has both arguments gets its written weight as current
// weight. Sets Varweight and Flagthere from those rules and ResetDone; returns
// Varweight, or 0 without a compiled grammar. The modes that learned weights use
// (1 to 3) are refused with ABORT, nothing changed.
int ResetRuleWeights(int mode);

void InitRuleWeightGlobals();
