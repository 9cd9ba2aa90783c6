#pragma once
// Script execution state.

#include "core/strings.h"

extern int ScriptExecOn;   // nesting depth of script execution (0: no script runs)
extern int ScriptRecOn;    // a script is being recorded

// The names of the script files of the running chain, so that a script is not run twice.
extern CStringTable p_StringList;   // SizeStringList slots, NrStrings of them used
extern int NrStrings;
extern int SizeStringList;

// Leaves one script level: the Message window is hidden and ScriptExecOn lowered (not
// below 0). OK. A line run outside a script is wrapped in ++ScriptExecOn and this.
int EndScript();

// Ends every running script: ScriptExecOn 0, the running-script list emptied and
// made anew for 10 names. DoSystem's result, or ABORT when memory can't be had.
int ResetScriptQueue();

void InitScriptGlobals();
