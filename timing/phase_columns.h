#pragma once
// Columns and placement in the phase diagram. The filling advances, line by line,
// a position counted in uncompressed positions of the item (1 is the first); a
// column merges Kpress positions. Writing into a cell that an object already
// holds stacks the newcomer on an overflow line above Minconc, a little later if
// need be, or gives it up and says so once per diagram.
//
// Tables the filling owns and hands in, one entry per line: p_im, the position
// reached on the line; p_linecol, the column reached (of its last write, or the
// column of its position). maxcol is the estimated last column: no cell lies
// beyond it. The overflow cursor (*p_nextline, *p_nextcol) is the next overflow
// line to use and the column it serves.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "timing/phase_diagram.h"

extern int ToldSkipped;   // the skip notice was shown for this diagram

// The column of position x: 0 before the start; with compression floor((ceil(x) -
// 1) / Kpress) + 1, else floor(x). Saturates to the unsigned 32-bit range.
uint32_t Class(double x);

// Creates line nseq with floor(maxcol) + 1 empty cells (1), its position one
// Kpress before the first position. 1; 0 when nseq >= Maxconc (told as skipped);
// ABORT when memory is refused.
ReturnCode MakeNewLineInPhaseTable(int32_t nseq, int32_t* p_nmax, Hdl<double> p_im, double maxcol, Hdl<int32_t> p_linecol);

// Writes k (an instance, 0, 1 or -1) in column col. Mode 0: on line *p_nseq
// (stacked on an overflow line when an object holds the cell, unless force
// overwrites it); 1: on an overflow line; 2: on the first line with room (the
// line becomes *p_nseq); 3: on line Minconc. *p_skipped tells that k was given up.
// 1, or ABORT when a line can't be made.
int Plot(int mode, int32_t* p_nextline, int32_t* p_nextcol, char* p_skipped, int force, int32_t* p_nmax,
         Hdl<int32_t> p_linecol, Hdl<double> p_im, Hdl<PhaseLine> p_seq, int32_t* p_nseq, double maxcol, uint32_t col,
         int32_t k);

// Lays 0 (what came before goes on) in the columns of an object of dur positions
// after its first one on line nseq (toofast: moves the position only), and moves
// the line's position to its end. 1; 0 when nseq >= Maxconc; ABORT past the
// estimated size (told in the Trace window).
ReturnCode PutZeros(int toofast, Hdl<double> p_im, Hdl<int32_t> p_linecol, int32_t nseq, double maxcol, double dur,
             int32_t* p_nmax);

// "Some objects have been skipped…", once per diagram. 1.
int TellSkipped();

// Every 50 instances made, with ShowMessages, how many out of the estimate. 1.
int ShowProgress(int32_t n);

void InitPhaseColumnsGlobals();
