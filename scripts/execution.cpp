#include "scripts/execution.h"

int ScriptExecOn;
int ScriptRecOn;
CStringTable p_StringList;
int NrStrings;
int SizeStringList;

void InitScriptGlobals() {
  ScriptExecOn = ScriptRecOn = 0;
  p_StringList = nullptr;
  NrStrings = SizeStringList = 0;
}
