#pragma once
// The variables of the compiled grammar and glossary: names by index 1..Jvar and
// their status words.

#include <cstdint>

#include "core/strings.h"

extern int Jvar;                   // variables in use (index 1..Jvar)
extern Hdl<int32_t> p_VarStatus;   // status by variable: 1 left, 2 right argument, 4 glossary-defined, 8 glossary right

inline constexpr int32_t kVarDefinedInGlossary = 4;

void InitVariableTable();
