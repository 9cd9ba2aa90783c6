#include "scripts/remote_control.h"

int AEventOn;
int SkipFlag;
int Maxitems;

void InitRemoteControlGlobals() {
  AEventOn = 0;
  SkipFlag = 0;
  Maxitems = 0;
}
