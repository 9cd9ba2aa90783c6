#pragma once
// Bringing the application to the front and launching other applications, and the
// short waits that hand the time to them.

#include <cstdint>

// Before a prompt: brings the application to the front and asks leave to interact;
// 1 when the user can be reached, else 0.
int CallUser(int beeps);

// Waits ms milliseconds on the monotonic clock, handling no event. OK.
int WaitABit(int32_t ms);
