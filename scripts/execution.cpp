#include "scripts/execution.h"

#include "core/return_code.h"
#include "core/window_table.h"
#include "platform/windows.h"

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

int EndScript() {
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  if (ScriptExecOn > 0) --ScriptExecOn;
  // The Script dialog's buttons get back their idle look once that dialog is driven.
  return OK;
}
