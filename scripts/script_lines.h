#pragma once
// The compiled script lines: script instructions that items, the interaction and
// the grammar's INIT: line refer to by index (a T13 token names line i).

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"

extern CStringTable p_Script;   // the compiled lines
extern int16_t MaxScript;       // capacity of p_Script
extern int16_t Jscriptline;     // lines in use

ReturnCode GetScriptSpace();       // an empty table of 8 lines; 1, or ABORT
ReturnCode ReleaseScriptSpace();   // frees every line and the table; grammar and glossary uncompiled

// The index of the compiled line equal to text (unless alwaysnew), or of a new line
// appended after it passed the script-line check; the table grows by half when full.
// ABORT when there is no table, the check fails (the line is dropped) or memory fails.
int CreateEventScript(const char* text, int alwaysnew);

void InitScriptLineGlobals();
