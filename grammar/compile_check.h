#pragma once
// The compile check that every task needing the compiled project makes first: it
// brings each compiled structure up to date in a fixed order and leaves alone what
// is already compiled.

#include "core/return_code.h"

// OK when everything is compiled; ABORT when memory is short; 0 when the grammar has
// errors (or is empty) or the weight reset failed; otherwise the failing step's result.
ReturnCode CompileCheck();
