#include "platform/sound.h"

namespace plat {
namespace {
long gBeeps = 0;
}

void SysBeep(int /*duration*/) { ++gBeeps; }
long BeepCount() { return gBeeps; }

}  // namespace plat
