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
// The same, after argument (unless null) was copied into the first argument text; 1.
int AppendScriptWith(int n, const char* argument);

// Runs (mode 0), checks (mode 1) or checks as the grammar's "INIT:" line (mode 2) one
// script line held in line, in the context of window (8 Script, 12 Glossary, 13
// Interaction, -1 a line checked for the compiled-line table). usedKeys: the 16
// used-key tables of a running script window, or null. OK when the line was done or
// is empty; QUIT; otherwise ABORT after ">>> Script aborted on: ..." in the Trace
// window, or with quiet the result as it is (0 for a line that names nothing).
// The three out-values serve the check of a script file and may be null.
int ExecScriptLine(char** usedKeys, int window, int mode, int quiet, CStringHandle line, int32_t linePos,
                   int32_t* p_folderLinesPos, int* p_scriptChanged, int* p_keepLine);

int InitScriptLine();   // makes the argument tables; OK or ABORT

// Instructions that other parts of the system name.
inline constexpr int kScriptHeaderInstruction = 110;     // the line that begins a script text
inline constexpr int kGlossaryDefinitionInstruction = 144;   // a definition line of the glossary

// The first phrase of script instruction n, the words that begin its lines; "" for
// an instruction this build's table does not hold.
const char* FirstPhrase(int n);
