#include "midi/interaction.h"

#include "core/app_hooks.h"
#include "core/return_code.h"
#include "midi/synchronisation.h"

void InitInteractionGlobals() {
  OkWait = 1;
  CompiledIn = LoadedIn = 0;
  for (int k = 0; k < kKParameterSlots; ++k) ParamKey[k] = ParamControl[k] = -1;
}

int CompileInteraction() {
  // The interaction tables and the script that fills them come with the MIDI
  // interaction; until then a loaded interaction binds nothing.
  CompiledIn = 1;
  return OK;
}

int UpdateInteraction() {
  if (!LoadedIn) return 1;
  // The bindings are read back in the new names; the document is reprinted from them
  // once the interaction tables exist.
  return CompileInteraction() == OK ? 1 : 0;
}

int ResetInteraction() {
  // The bindings of this build are the K parameters' keys, the synchronisation tags'
  // NoteOns and the start-play key's channel; the action keys and the input scripts
  // join with the interaction tables.
  for (int k = 0; k < kKParameterSlots; ++k) ParamKey[k] = -1;
  for (int i = 0; i <= kWaitTags; ++i) WaitKey[i] = WaitChan[i] = -1;
  PlayChan = -1;
  return DoSystem();
}
