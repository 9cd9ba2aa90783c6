#include "midi/interaction.h"

#include "core/return_code.h"

void InitInteractionGlobals() {
  OkWait = 1;
  CompiledIn = LoadedIn = 0;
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
