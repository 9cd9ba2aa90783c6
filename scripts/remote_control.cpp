#include "scripts/remote_control.h"

int AEventOn;
int SkipFlag;

void InitRemoteControlGlobals() {
  AEventOn = 0;
  SkipFlag = 0;
}
