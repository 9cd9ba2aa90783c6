#pragma once
// Script execution state.

extern int ScriptExecOn;   // nesting depth of script execution (0: no script runs)
extern int ScriptRecOn;    // a script is being recorded

void InitScriptGlobals();
