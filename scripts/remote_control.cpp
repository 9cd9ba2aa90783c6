#include "scripts/remote_control.h"

int Maxitems;

void InitRemoteControlGlobals() {
  AEventOn = 0;
  SkipFlag = 0;
  Maxitems = 0;
}
