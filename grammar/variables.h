#pragma once
// The variable table, shared by the grammar and the glossary: names and status
// words at indexes 1..Jvar. It outlives a grammar compilation; ResetVariables
// forgets only what the grammar or only what the glossary said about each name.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"

extern CStringTable p_Var;          // variable names, index 1..Jvar used
extern Hdl<int32_t> p_VarStatus;    // status word of each variable (VarStatusBit)
extern int32_t MaxVar;              // capacity of both tables
extern int32_t Jvar;                // variables in use

// Bits of a status word.
enum VarStatusBit : int32_t {
  kVarInLeftArg = 1,        // occurs in a left argument
  kVarInRightArg = 2,       // occurs in a right argument (or an item)
  kVarInGlossary = 4,       // defined in the glossary
  kVarInGlossaryRight = 8,  // occurs in a glossary right argument
};

ReturnCode GetVariableSpace();       // a fresh table of 30 empty entries; OK or ABORT
ReturnCode ReleaseVariableSpace();   // frees the names and both tables; grammar and glossary uncompiled
ReturnCode ResetVariables(int mode); // 0 forgets the grammar's bits, 12 the glossary's; OK, ABORT, or 0

// The index 1..Jvar of the variable named name, 0 when there is none.
int32_t FindVariable(const char* name);

// 1 when the item, as (code, value) pairs up to (-1, -1), uses a variable that the glossary defines.
int NeedGlossary(Hdl<int32_t> item);

void InitVariableGlobals();

// ---------------------------------------------------------------------------
inline constexpr int32_t kInitialMaxVar = 30;
