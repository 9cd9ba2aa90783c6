#pragma once
// The MIDI orchestra document.

#include <cstdint>

// Reads an open MIDI orchestra document (open 1: asks for the file first). 1, 0 cancelled.
int LoadMIDIorchestra(int16_t refnum, int open);
