#pragma once
// The road from an encoded item to its performance.

#include "grammar/tokens.h"

// Performs the item (displayonly: draws the piano roll only). 1 performed or nothing
// to do; 0 when a performance is already on; ABORT; QUIT; other codes of the
// performance.
int PlayBuffer(TokenArray* pp_item, int displayonly);
