#pragma once
// The used-key tables of a run of a script window: one flag per key 0..127 on each
// MIDI channel 1..16, set once an interaction instruction of the run bound that key,
// so that no two bindings share a key.

#include "core/return_code.h"

inline constexpr int kUsedKeyChannels = 16, kUsedKeyKeys = 128;

// 16 tables of 128 flags, all 0, as one block ((channel - 1) * 128 + key); null when
// memory fails.
char** NewUsedKeys();
void DisposeUsedKeys(char*** p_keys);

// The key of argument keyArg on the channel of argument chanArg: 0 after
// "Key ‘…’ is already used." in the Trace window when the run bound it already; else
// the flag is set and 1. Without tables every key is free (1).
ReturnCode CheckUsedKey(char** usedKeys, int keyArg, int chanArg);
