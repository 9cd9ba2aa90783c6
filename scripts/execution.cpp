#include "scripts/execution.h"

int ScriptExecOn;
int ScriptRecOn;

void InitScriptGlobals() { ScriptExecOn = ScriptRecOn = 0; }
