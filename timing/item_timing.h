#pragma once
// Item timing: an encoded item made ready for the phase diagram. PolyMake flattens
// it (item printer, token-buffer mode), applies the serial tools, expands its
// polymetric structure in place and derives the numbers that size and date the
// diagram: positions per beat, the compression rate that the quantization gives,
// and the instances, lines and nesting levels to allocate. When the item is too
// complex for the quantization, or too large for the memory, it asks the user to
// change the settings and starts the sizing again with them.
//
// A position is the smallest time step of the item, 1/Prod beat; a column of the
// phase diagram merges Kpress positions.

#include <cstdint>

#include "core/engine_state.h"  // NotSaidKpress, ToldAboutPianoRoll
#include "core/return_code.h"
#include "grammar/tokens.h"
#include "timing/polymetric_expansion.h"  // kExpandedEmpty

// The figures of the last timed item.
extern double Pduration, Qduration;   // its duration in beats, Pduration/Qduration (0/1 before)
extern double Prod;                   // positions per beat
extern double Ratio;                  // positions per beat used to date the columns
extern double Kpress;                 // compression rate: positions merged into one column (1 none)
extern int32_t Maxevent;              // capacity of the instance tables
extern int16_t Minconc;               // phase-diagram lines taken by the fields and ties
extern int16_t Maxconc;               // phase-diagram lines to allocate
extern int16_t Maxlevel;              // nesting levels to allocate per-level tables for
extern int16_t POLYconvert;           // the item has been timed: Prod, Ratio and the duration are valid
extern int OkShowExpand;              // the expansion is small enough to be shown as text
extern int FixedMaxQuantization;      // the quantization was settled: no more sizing against memory

// Time accuracy (Quantization, QuantizeOK, SetUpTime) is in core/engine_state.h.

// The positions of one symbol at the tempo speed/scale, Prod * scale / speed (reads
// Prod); 0 when either is 0. Speeds and scales are the whole numbers of the tempo
// markers or their inverses: they are taken as the ratios they stand for, so that a
// symbol of a whole number of positions has exactly that length (9 / (9/7) in
// floating point is a hair below 7, and a cell count taken from it one short).
double SymbolPositions(double speed, double scale);

// Shows the duration line of the last expanded item in the Message window (store 1:
// also kept in the message history); 1.
int ShowDuration(int store);

// Makes *p_item ready for timing: replaced in place by its expansion (the handle is
// resized). *p_maxseqapprox: the estimated number of uncompressed positions plus 1
// (10 until sized). mergesilences is handed to the expansion.
// OK ready; kExpandedEmpty empty after expansion; 0 nothing to do or refused (fewer than three
// words, printing failed, unbalanced braces, an inconsistent expression, too many
// instances or lines); ABORT (the user, memory, an overflow); AGAIN when a setting
// changed during a pause (call again); any other code of the expansion or the
// serial tools.
ReturnCode PolyMake(TokenArray* p_item, double* p_maxseqapprox, int mergesilences);

void InitItemTiming();
