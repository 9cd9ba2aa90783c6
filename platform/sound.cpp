#include "platform/sound.h"

namespace plat {
namespace {
int gBeeps = 0;
}

void SysBeep(int) {
  // Headless: a beep is counted, nothing sounds.
  ++gBeeps;
}

int BeepCount() { return gBeeps; }

}  // namespace plat
