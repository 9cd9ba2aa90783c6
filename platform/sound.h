#pragma once
// The system beep. Headless, a beep is counted so that tests can see it.

namespace plat {

void SysBeep(int duration);   // duration in ticks, as the platform's call takes it
long BeepCount();             // beeps since start-up

}  // namespace plat
