#include "scripts/execution.h"

#include "core/app_hooks.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "platform/windows.h"

uint32_t WhenItStarted;

namespace {
constexpr int kFreshStringList = 10;   // names a list made anew holds
}  // namespace

void InitScriptGlobals() {
  ScriptExecOn = ScriptRecOn = 0;
  p_StringList = nullptr;
  NrStrings = SizeStringList = 0;
  WhenItStarted = 0;
}

int EndScript() {
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  if (ScriptExecOn > 0) --ScriptExecOn;
  // The Script dialog's buttons get back their idle look once that dialog is driven.
  return OK;
}

int ResetScriptQueue() {
  ScriptExecOn = 0;
  if (p_StringList != nullptr) {
    const int32_t n = HandleCount(p_StringList);
    for (int32_t i = 0; i < n; ++i)
      if ((*p_StringList)[i] != nullptr) MyDisposeHandle(&(*p_StringList)[i]);
    MyDisposeHandle(&p_StringList);
  }
  NrStrings = SizeStringList = 0;
  p_StringList = GiveSpaceFor<CStringHandle>(kFreshStringList);
  if (p_StringList == nullptr) return ABORT;
  for (int i = 0; i < kFreshStringList; ++i) (*p_StringList)[i] = nullptr;
  SizeStringList = kFreshStringList;
  return DoSystem();
}
