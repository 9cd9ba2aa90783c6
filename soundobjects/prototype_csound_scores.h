#pragma once
// The Csound scores of sound-object prototypes: their text on page 7 of the
// editor (window 32) and their compiled score lines.

#include <cstdint>

// Compiles prototype j's score text into its score lines. *lengthening gets how
// many ms the score lasts beyond the MIDI code. 1 compiled or nothing to do, 0 a
// score error (alerted), ABORT.
int CompileObjectScore(int32_t j, int* lengthening);

// Compiles the scores of every prototype in use that changed. 1, 0 after a score
// error (the faulty prototype is shown), ABORT.
int CompileCsoundObjects();

// Shows prototype j's score text in window 32, which stays unchanged (as does the
// prototypes document). 1 (also for a j that is no terminal's prototype), or the
// result of clearing the window.
int SetCsoundScore(int32_t j);
