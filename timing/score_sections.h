#pragma once
// The statements by which a performance frames its part of the Csound score: the
// tempo at the start of each repetition, and the end of its section. While a
// prototype's MIDI code is converted they go to its Csound score page (window 32).

#include <cstdint>

// "t %.3f %.3f": the start (origin plus the first start date, startdate ms) in beats
// and the metronome in beats a minute, or "t %.3f 60" with the start in seconds when
// there is no metronome. A score that can't be written is told, closed and prepared
// again, and the statement written once more. OK, the result of preparing the new
// score, or ABORT when it can't be written either.
int WriteCsoundTempo(int32_t startdate);

// "s" after a performance that ended normally ("e" into window 32 while converting),
// ended as the score's other lines. OK; 0 without a score; ABORT on a write error.
int EndCsoundScoreSection();
