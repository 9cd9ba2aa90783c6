#pragma once
// The list of running script names. The script engine owns it: InitScriptGlobals
// empties it and ResetScriptQueue (scripts/execution.h) makes it anew.

#include "core/return_code.h"
#include "core/strings.h"

// The names of the script files of the running chain, so that a script is not run twice.
extern CStringTable p_StringList;   // SizeStringList slots, NrStrings of them used
extern int NrStrings;
extern int SizeStringList;

// Appends a copy of a non-empty name, growing the list by half; OK, or ABORT when memory fails.
ReturnCode AppendStringList(const char* name);
// 1 when the name equals an entry of the list exactly, else 0.
int MemberStringList(const char* name);
