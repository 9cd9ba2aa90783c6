#pragma once
// The sound-object prototypes document ("-mi.", ".qmmi"), shown in window 26: the
// editor's metronome click and the Csound instruments document it goes with, then
// one block of lines per prototype that has MIDI code or a Csound score (its
// properties, its score text, its MIDI code with dates in ms from its start), then
// the document's comment. Texts are written as one-line HTML.

#include "core/return_code.h"

// Writes the prototypes to window 26's file: in place (a safe save: the old file
// stays until the new one is complete) when the document was created or loaded and
// its file opens, else under a name the user gives. 1 saved; 0 not saved
// (cancelled, or a creation or write error, told; the old file then unchanged).
ReturnCode SaveObjectPrototypes();

// Reads the prototypes document into the store, every prototype reset first.
// needalphabet: an old document (before version 5) needs the alphabet; keepname 0:
// the name comes from the alphabet's "-mi." line and a missing file fails
// silently; 1: FileName[26] is used and a missing file is looked for with the user.
// 1 loaded; 0 failed or not found (told: "File ‘%s’ may be corrupted or in some
// unknown format"); ABORT cancelled or out of memory. Every count the document gives
// is bounded by the lines it holds before anything is made for it.
ReturnCode LoadObjectPrototypes(int needalphabet, int keepname);
