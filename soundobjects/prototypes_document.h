#pragma once
// The sound-object prototypes document ("-mi.", ".qmmi"), shown in window 26.

// Reads the prototypes document into the store. needalphabet: an old document
// needs the alphabet; keepname 0: the name comes from the alphabet's "-mi." line
// and a missing file fails silently. 1 loaded, 0 failed or not found, ABORT
// cancelled or out of memory.
int LoadObjectPrototypes(int needalphabet, int keepname);
