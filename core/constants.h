#pragma once
// Interned constants: performance controls and Csound instruments store the index
// of a parameter name or a numeric value instead of the name or number itself.
// An index never changes until the tables are released with the project.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"

inline constexpr int kMaxConstants = 256;   // entries of each table

extern CStringTable p_StringConstant;   // parameter names; a null slot is free; 0..4 built in
extern Hdl<double> p_NumberConstant;    // numeric values; slot 0 holds 0; a 0 at 1 or above is free

// The index of the name (stripped in place), interning it when new; ABORT when empty, the
// table is full or memory fails.
ReturnCode FixStringConstant(char* name);
// The index of the number written in text (stripped in place), interning it when new; ABORT
// when empty, not a number, the table is full or memory fails.
ReturnCode FixNumberConstant(char* text);
// Releases both tables; OK.
ReturnCode ReleaseConstants();

void InitConstants();
