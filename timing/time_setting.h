#pragma once
// Time-setting: an expanded item turned into dated instances. The phase diagram is
// filled, its columns dated from the metronome (striated time) or left to be found
// (smooth time); then line by line its objects are sized (dilation ratios, limits,
// ideal dates) and their constraints solved (timing/constraint_solver.h). When the
// tempo had to be broken the column dates move and the lines are set again from the
// first; when a line has no solution its overlapping constraint is released, then
// continuity, then both. Legato and staccato come last. The work polls the user at
// every step (InterruptTimeSet), which also keeps the time limit of improvisation.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/tokens.h"

extern int LimTimeSet;   // the time-setting stops at the computation time limit

// Fills the phase diagram for the expanded item and sets it in time: *p_kmax the
// highest instance, *p_tmin and *p_tmax the earliest and latest dates of the item,
// *p_maxseq the last column + 1, *p_nmax the highest line, p_lastcolumn each line's
// end column. 1 done; 0 no solution (the caller reports it); ABORT; AGAIN when the
// time accuracy settings changed during a pause; or a stop code passed up (QUIT,
// QUICK, ENDREPEAT, the pending EventState).
ReturnCode TimeSet(TokenArray item, int32_t* p_kmax, int32_t* p_tmin, int32_t* p_tmax, int32_t* p_maxseq, int32_t* p_nmax,
            Hdl<int32_t> p_lastcolumn, double maxseqapprox);

// Sets the filled diagram in time (bigitem: more than 500 instances, whose progress
// is shown; legato: the articulation of each instance). Results as TimeSet.
ReturnCode SetTimeObjects(int bigitem, Hdl<int32_t> p_lastcolumn, int32_t maxseq, int32_t* p_nmax, int32_t* p_kmax,
                   int32_t* p_tmin, int32_t* p_tmax, Hdl<int16_t> legato);

// The poll of the time-setting: MIDI input while improvising, a click (which
// pauses), a pending remote request, and with checklimit the time limit counted
// from the driver date *p_t0 ("Max time elapsed!"). 1 go on; QUICK; ABORT; QUIT;
// AGAIN; ENDREPEAT; or the pending EventState.
ReturnCode InterruptTimeSet(int checklimit, uint32_t* p_t0);

// The average duration of the columns around i and j: i moves down to a dated
// column, j up to the next one. ms per column, or -1.
int32_t LocalPeriod(int32_t* p_i, int32_t* p_j, int32_t maxseq);

void InitTimeSettingGlobals();
