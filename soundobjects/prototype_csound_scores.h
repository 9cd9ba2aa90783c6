#pragma once
// The Csound scores of sound-object prototypes: their text on page 7 of the editor
// (window 32, "Prototypes (7)"), compiled into the prototype's score lines, and the
// score lines written back as text.
//
// A score is a few statements, one a line:
//   t 0 T          the tempo T (beats per minute) of the lines that follow; 60 before
//   i p1 p2 p3 ... a note of instrument p1 at p2 beats for p3 beats, with the
//                  instrument's arguments p4 ... (its control arguments in its own scale)
//   e              the end; only comments may follow
//   ; or //        a comment (";" also ends the fields of a statement)
// A comma may stand for the decimal point. A line's start and duration become ms at
// its tempo; its arguments are kept in the MIDI scale, mapped back through the
// instrument's mappings.

#include <cstdint>

#include "core/return_code.h"

// Compiles prototype j's score text into its score lines. *lengthening gets how
// many ms the score lasts beyond the MIDI code (negative: shorter). 1 compiled or
// nothing to do, 0 a score error (alerted and told as the command's failure; the
// prototype is left without score lines), ABORT (memory, a mapping, a stop), QUIT.
// Reads the instrument table and its mappings, DeftVolume, DeftPanoramic; sets j's
// score lines, dates, p_CsoundSize, p_CsoundTempo, p_CompiledCsoundScore, p_Type, p_Dur.
ReturnCode CompileObjectScore(int32_t j, int* lengthening);

// Rewrites window 32 from prototype j's score lines (j becomes iProto), then stores and
// compiles that text. 1, 0 for no prototype or no mappings, ABORT (no instruments
// document for an instrument above 1, memory, a mapping), or the compilation's result.
ReturnCode DeCompileObjectScore(int32_t j);

// Compiles the scores of every prototype in use that changed. 1, 0 after a score
// error (the faulty prototype is shown with its score page), ABORT.
ReturnCode CompileCsoundObjects();

// Shows prototype j's score text in window 32, which stays unchanged (as does the
// prototypes document). 1 (also for a j that is no terminal's prototype), or the
// result of clearing the window.
ReturnCode SetCsoundScore(int32_t j);

// Stores window 32's text as prototype j's score text (freed when the window holds
// only blanks); a text that changed is uncompiled. 1 (also for a j that is no
// terminal's prototype), ABORT when memory fails.
ReturnCode GetCsoundScore(int32_t j);

// The pause of a compilation the user clicked into: "Cscore compilation has been
// interrupted. Click ‘Resume’ or ‘Stop’". 1 to resume, ABORT to stop, QUIT.
ReturnCode InterruptCompileCscore();
