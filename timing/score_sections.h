#pragma once
// The statements by which a performance frames its part of the Csound score: the
// tempo at the start of each repetition, and the end of its section. While a
// prototype's MIDI code is converted they go to its Csound score page (window 32).

#include <cstdint>

#include "core/return_code.h"

// "t %.3f %.3f": the metronome in beats a minute from beat 0, or "t %.3f 60" when there
// is no metronome. The tempo starts at 0 whatever the date of the section's first
// statement: a tempo statement that starts elsewhere is ignored by Csound. A score that
// can't be written is told, closed and prepared again, and the statement written once
// more. OK, the result of preparing the new score, or ABORT when it can't be written
// either.
ReturnCode WriteCsoundTempo();

// "s" after a performance that ended normally ("e" into window 32 while converting),
// ended as the score's other lines. OK; 0 without a score; ABORT on a write error.
ReturnCode EndCsoundScoreSection();
