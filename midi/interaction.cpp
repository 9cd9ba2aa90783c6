#include "midi/interaction.h"

#include "core/return_code.h"

int32_t ParamKey[MAXPARAMCTRL + 1];
int32_t ParamControl[MAXPARAMCTRL + 1];

void InitInteractionGlobals() {
  OkWait = 1;
  CompiledIn = LoadedIn = 0;
  for (int i = 0; i <= MAXPARAMCTRL; ++i) ParamKey[i] = ParamControl[i] = -1;
}

int CompileInteraction() {
  // The interaction tables and the script that fills them come with the MIDI
  // interaction; until then a loaded interaction binds nothing.
  CompiledIn = 1;
  return OK;
}
