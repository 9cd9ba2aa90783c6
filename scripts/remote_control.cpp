#include "scripts/remote_control.h"

int AEventOn;

void InitRemoteControlGlobals() { AEventOn = 0; }
