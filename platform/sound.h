#pragma once
// Sounds: the system beep.

namespace plat {

void SysBeep(int duration);   // duration in ticks
int BeepCount();              // beeps since the start (tests)

}  // namespace plat
