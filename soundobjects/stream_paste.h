#pragma once
// MIDI streams pasted into sound-object prototypes, and the undo of the last paste.

#include <cstdint>

// After any change of prototype j: its last paste can no longer be undone. 1.
int ChangedProtoType(int32_t j);
