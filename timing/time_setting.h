#pragma once
// Time-setting: the phase diagram filled, its columns dated and its lines solved
// under the objects' constraints. Here so far: the filling, the column dates from
// the metronome and each object at the ideal dates of its sizing, without the
// constraint solver; the state the production prepares and the polling point.

#include <cstdint>

#include "core/memory.h"
#include "grammar/tokens.h"

extern int LimTimeSet;   // the time-setting stops at the computation time limit

// Fills the phase diagram that MakeEventSpace made with the expanded item and dates
// its instances. Out: *p_kmax the highest instance, *p_tmin and *p_tmax the earliest
// and latest dates (ms), *p_maxseq the last column + 1, *p_nmax the highest line;
// p_lastcolumn the end column of each line. maxseqapprox: the item timing's estimate.
// 1 done; 0 no solution; ABORT; AGAIN (the time accuracy changed during a pause); or
// another stop code of a poll, passed up.
int TimeSet(TokenArray item, int32_t* p_kmax, int32_t* p_tmin, int32_t* p_tmax, int32_t* p_maxseq,
            int32_t* p_nmax, Hdl<int32_t> p_lastcolumn, double maxseqapprox);

// Dates the columns and the instances of a filled diagram (bigitem: more than 500
// instances; legato: the articulation of each instance). Results as TimeSet.
int SetTimeObjects(int bigitem, Hdl<int32_t> p_lastcolumn, int32_t maxseq, int32_t* p_nmax, int32_t* p_kmax,
                   int32_t* p_tmin, int32_t* p_tmax, Hdl<int16_t> legato);

// The user-interrupt point of the time-setting: MIDI input while improvising, a
// click (a pause until Resume or Stop), a pending stop request, the time limit from
// *p_t0 when checklimit. 1 to go on; QUICK, ABORT, QUIT, AGAIN (the time accuracy
// changed during a pause), ENDREPEAT, or the pending EventState.
int InterruptTimeSet(int checklimit, uint32_t* p_t0);

void InitTimeSettingGlobals();
