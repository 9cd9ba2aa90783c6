#pragma once
// The script line being parsed, executed or recorded, and its recording.

#include <cstdint>

#include "core/strings.h"

// The argument tables of the current script line: argument i at index i of the table of its type.
struct ScriptLineRec {
  CStringTable argtext = nullptr;     // text arguments, 200-byte string handles
  Hdl<int32_t> argint = nullptr;
  Hdl<uint32_t> argcode = nullptr;
  Hdl<double> argreal = nullptr;
};

extern ScriptLineRec ScriptLine;

inline constexpr int kScriptArgTextSize = 200;

// Records instruction n (with the argument texts of ScriptLine) while a script is being
// recorded; 1.
int AppendScript(int n);

int InitScriptLine();   // makes the argument tables; OK or ABORT
