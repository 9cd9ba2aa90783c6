#include "midi/interaction.h"

int OkWait;

void InitInteractionGlobals() { OkWait = 1; }
