#pragma once
// Time patterns: named duration ratios p/q that items use like terminals (T9) and
// that the polymetric expansion reads. They are declared in the first
// "TIMEPATTERNS:" section of the Alphabet window and of the Grammar window, up to a
// line beginning "--": declarations "name = p/q" ("=" optional), several on a line,
// a remark in brackets allowed before each. The alphabet's come first.

#include <cstdint>

#include "core/engine_state.h"  // CompiledPt
#include "core/return_code.h"
#include "core/strings.h"

extern CStringTable p_Patt;    // pattern names, index 0..Jpatt-1, in the order of declaration
extern Hdl<int32_t> p_Ppatt;   // numerator of each
extern Hdl<int32_t> p_Qpatt;   // denominator of each
extern int32_t Jpatt;          // patterns in use (a count during the count pass)

// Counts, then reads, the sections of the Alphabet and Grammar windows. OK, 0 for
// errors in a section, ABORT, or a stop code.
int CompilePatterns();

// One pass over the section of window (wAlphabet or wGrammar). OK, 0 or ABORT.
int GetPatterns(int window, int countonly);

// The declarations of one line. OK, 0 (an error reported and counted) or ABORT.
ReturnCode ReadPatterns(const char* line, int countonly);

ReturnCode GetPatternSpace();       // the three tables for Jpatt patterns (names null); OK or ABORT
ReturnCode ReleasePatternSpace();   // frees them; Jpatt 0, not compiled; OK

void InitTimePatternGlobals();

// ---------------------------------------------------------------------------
// Makes the three tables hold at least n patterns. OK or ABORT.
ReturnCode MakePatternRoom(int32_t n);
