#pragma once
// The listing of a prototype's MIDI code in the Notice window, message by message
// ("NoteOn#60[2] NoteOff#60[2] ..."), with the channel of each (1..16).

#include <cstdint>

#include "core/return_code.h"

// Lists prototype j's MIDI code in the Notice window, which it clears first: a code
// that starts late begins with "Silence=%ldms ", an empty one is "This object is
// empty". 0 when j is not a terminal's prototype, else 1.
// Reads ProgNrFrom.
ReturnCode ShowCodes(int32_t j);
