#pragma once
// Launching other applications by their creator code.

#include <cstdint>

// Asks the platform to open the application of that creator code (four characters,
// such as 'AMDS', the audio and MIDI set-up utility). 1 when it was opened, else 0.
int LaunchOSXApplication(uint32_t creator);
