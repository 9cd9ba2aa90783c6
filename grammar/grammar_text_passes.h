#pragma once
// Passes over the grammar text around a compilation.

#include <cstdint>

// An upper bound of the terminal names that only the grammar text brings: every
// blank followed by a quote (a quoted terminal) and every "<<" or pair of 0xDC
// (an out-time object), outside remarks in square brackets. 0 for an empty window.
int32_t AddVoksInGrammar();
