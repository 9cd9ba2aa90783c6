#pragma once
// The variables of the compiled grammar and glossary live in grammar/variables.h;
// this header keeps the name its first users include.

#include <cstdint>

#include "grammar/variables.h"

inline constexpr int32_t kVarDefinedInGlossary = kVarInGlossary;

void InitVariableTable();   // nothing beyond InitVariableGlobals
