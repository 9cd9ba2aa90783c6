#include "midi/interaction.h"

int OkWait;
int CompiledIn;
int LoadedIn;

void InitInteractionGlobals() {
  OkWait = 1;
  CompiledIn = LoadedIn = 0;
}
