#pragma once
// The figures of the last expanded item, set by the polymetric expansion, and the
// time-accuracy settings that the timing reads.

#include <cstdint>

#include "grammar/tokens.h"

extern double Pduration, Qduration;   // the item's duration in beats, Pduration/Qduration
extern double Prod;                   // positions per beat
extern double Ratio;                  // positions per beat used to date the columns
extern double Kpress;                 // compression rate: positions merged into one column
extern int32_t Maxevent;              // number of sound-object instances
extern int OkShowExpand;              // the expansion is small enough to be printed in period notation

// Time accuracy (stored in the settings document).
extern int32_t Quantization;          // ms
extern int QuantizeOK;                // quantize the dates
extern int32_t SetUpTime;             // ms before a performance starts

// Prepares an encoded item for timing: its printed token form, its serial tools and
// its polymetric structure expanded in place, then the figures above.
// *p_maxseqapprox: the item's estimated positions plus 1; mergesilences is handed to
// the expansion. 1 ready; 3 empty after expansion; 0 nothing to do or refused;
// ABORT; AGAIN (a setting changed during a pause: call again); or the expansion's code.
int PolyMake(TokenArray* pp_item, double* p_maxseqapprox, int mergesilences);

void InitItemTiming();
