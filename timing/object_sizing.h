#pragma once
// The sizing of the objects of one line of the phase diagram, once its columns
// are dated: the dilation ratios alpha and beta and the periods of cyclic objects
// (Calculate_alpha), the constraint limits of each column for the solver
// (SetLimits), and the ideal start and end dates of the objects (Fix). The
// time-setting calls them per line in that order, Fix again after each change of
// dates.
//
// Words used here: a line's cells are read from column 1 up to its end cell -1; the
// reference duration of an object is p_Dur ms for a prototype (p_Tref per beat of
// its reference tempo), 1000 ms for a simple note. The rescaling class of a
// prototype (never rescaled, freely, only expanded, only compressed, within
// [p_AlphaMin, p_AlphaMax]) comes from p_FixScale, p_OkExpand and p_OkCompress. A
// cyclic prototype has a period (p_PeriodMode not -2 and GetPeriod succeeds): its
// duration is a part before the period, B ms, and the period P ms.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"

extern double ForceRatio;   // -1.0, or the dilation ratio every sized object takes (a prototype played from its editor)

// Sizes every instance of line nseq: alpha, beta, periods. lastcolumn: the line's
// last column; nature: 1 striated, 0 smooth; dated: one byte per column, 1 when the
// column has its final date in p_T. In smooth time the lines after line 0 also
// date the columns where their silences end. 1, or ABORT (an instance index beyond
// the table, no metronome to date line 0 in smooth time).
ReturnCode Calculate_alpha(int32_t nseq, int32_t nmax, int32_t maxseq, int32_t lastcolumn, int nature, Hdl<char> dated);

// The ratios of prototype j spanning count beats, when it is cyclic: its periods
// repeated to fill alpha. 1 for a simple note or a cyclic object (ratios and
// periods set), 0 when j is not cyclic (beta = alpha, the rest left to the caller).
int FixDilationRatioInCyclicObject(int32_t j, double count, double* p_alpha, double* p_beta, int32_t* p_periods);

// The per-column limits of line nseq (index: column): the covering allowed at the
// beginning and end, the largest gaps before and after, the truncation allowed at
// the beginning and end, in ms (Infpos: unlimited). 1, or ABORT.
ReturnCode SetLimits(int32_t nseq, Hdl<int32_t> coverbeg, Hdl<int32_t> coverend, Hdl<int32_t> begingap,
              Hdl<int32_t> endgap, Hdl<int32_t> truncbeg, Hdl<int32_t> truncend);

// The ideal dates of the object starting in each column of line nseq: its start
// (the column's date less the pivot, moved at random within its rndtime) and its
// end. 1, or ABORT.
ReturnCode Fix(int32_t nseq, Hdl<int32_t> startdates, Hdl<int32_t> enddates, int nature);

// Moves *p_date at random by less than range ms either way, never below 0. 1.
int RandomTime(int32_t* p_date, int32_t range);

void InitObjectSizingGlobals();
