#pragma once
// The keyboard document: the 52 token strings typed by the letter keys.

#include <cstdint>

// Reads an open keyboard document and closes it; 1, 0 after a read or close error, ABORT memory.
int LoadKeyboard(int16_t refnum);
