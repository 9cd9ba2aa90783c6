#include "soundobjects/prototype_store.h"

#include "core/app_hooks.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/windows.h"

Hdl<char> p_CompiledCsoundScore;

void InitPrototypeStoreGlobals() {
  ObjectTry = ObjectMode = NeedAlphabet = 0;
  iProto = 0;
  CompiledCsObjects = 0;
  p_CompiledCsoundScore = nullptr;
}

int ForgetCompiledCsoundScore(int j) {
  if (p_CompiledCsoundScore != nullptr && j >= 0 && j < HandleCount(p_CompiledCsoundScore))
    (*p_CompiledCsoundScore)[j] = 0;
  return 1;
}

int ReleaseObjectPrototypes() {
  if (SaveCheck(wPrototypes) != 1) return 0;
  // The prototype tables join this store with the prototype editor; until then
  // there is nothing beyond the two built-in entries to release.
  AskedTempMemory = 0;
  TempMemory = 0;
  TempMemoryUsed = 0;
  if (LowOnMemory) RecoverEmergencyMemory();
  return DoSystem();
}

int CheckLoadedPrototypes() {
  if (ObjectMode || ObjectTry || !(OutMIDI || WriteMIDIfile || OutCsound)) return 1;
  // The prototypes document and its Csound objects join with the prototype editor;
  // until then the terminals play as they are and the trial is made once.
  ObjectTry = 1;
  return 1;
}
