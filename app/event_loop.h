#pragma once
// The event loop's cooperative turn, which long tasks call after each step.

int DoSystem();   // 1 to go on, or the stop code of a metronome tick that stopped
