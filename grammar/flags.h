#pragma once
// The flag table of a grammar: names and values at indexes 1..Jflag (index 0 is
// never used). It is released with the grammar space and rebuilt by every grammar
// compilation, which sets every value to 0 at its end.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"

extern CStringTable p_Flagname;   // flag names, index 1..Jflag used
extern Hdl<int32_t> p_Flag;       // flag values, parallel to p_Flagname
extern int16_t MaxFlag;           // capacity of both tables
extern int32_t Jflag;             // flags in use

ReturnCode GetFlagSpace();       // fresh tables of 8 entries; OK or ABORT
// The index of the flag of that name (exact comparison), appended when new (both
// tables grow by half when full); ABORT when memory fails or the table is full.
int CreateFlag(const char* name);
ReturnCode ReleaseFlagSpace();   // frees the names and both tables; grammar uncompiled; OK

void InitFlagGlobals();

// ---------------------------------------------------------------------------
inline constexpr int16_t kInitialMaxFlag = 8;
