#pragma once
// The filling of the phase diagram from an expanded item: one instance for every
// sound-object, simple note, time pattern and out-time object, and for silences
// that last or carry something, laid in the cells of the lines of the diagram; and
// the correction factor that the time-setting applies to the column dates.

#include <cstdint>

#include "core/memory.h"
#include "grammar/tokens.h"

extern double CorrectionFactor;   // positions expected over positions laid; 1 by default

// Fills the diagram for the expanded item: *p_kmax, the highest instance; *p_maxseq,
// the last column + 1; *p_nmax, the highest line; p_lastcolumn, the column of each
// line's end; *p_bigitem, more than 500 instances; *p_legato, the articulation of each
// instance (the table is shrunk with the instances). 1 filled; ABORT; or a stop
// code of the polls passed up.
int FillPhaseDiagram(TokenArray item, int32_t* p_kmax, int32_t* p_maxseq, int32_t* p_nmax, Hdl<int32_t> p_lastcolumn,
                     double maxseqapprox, int* p_bigitem, Hdl<int16_t>* p_legato);

void InitPhaseDiagramFillingGlobals();
