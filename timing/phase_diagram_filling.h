#pragma once
// The filling of the phase diagram: the expanded item read once from left to right
// becomes instances (every sound-object, simple note, time pattern and out-time
// object, and the silences that last more than one position or carry something),
// written into the cells of its lines (one line per field of a polymetric
// expression) with the performance parameters in force, the tags, script lines and
// controller switches attached to the next instance, and the item's last column,
// from which the correction factor of the column dates comes. The first half of
// the time-setting.
//
// Words used here: a line's position is counted in uncompressed positions and its
// column is Class of it (timing/phase_columns.h); a symbol lasts Prod * scale /
// speed positions at the tempo in force. In too-fast mode (a symbol shorter than a
// column, or a tempo of 0) an object is laid at once with what follows it as its
// own, and the next token starts where it ends.

#include <cstdint>

#include "core/memory.h"
#include "grammar/tokens.h"

extern double CorrectionFactor;   // positions the item should last over the positions laid; 1 by default

// Fills the diagram that MakeEventSpace made with the expanded item. Out: *p_kmax
// the highest instance made, *p_maxseq the last column + 1, *p_nmax the highest
// line made, p_lastcolumn the column of each line's end cell, *p_bigitem whether
// more than 500 instances were made; *p_legato (Maxevent entries in) the
// articulation of each instance. The instance tables, the legato table and the
// column dates are shrunk to what was made. maxseqapprox: the estimate of the
// item's positions from the item timing. 1; ABORT on failure or refusal (told);
// or the stop code of a poll, passed up.
int FillPhaseDiagram(TokenArray item, int32_t* p_kmax, int32_t* p_maxseq, int32_t* p_nmax,
                     Hdl<int32_t> p_lastcolumn, double maxseqapprox, int* p_bigitem, Hdl<int16_t>* p_legato);

void InitPhaseDiagramFillingGlobals();
