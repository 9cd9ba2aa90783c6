#pragma once
// The figures of the last expanded item, set by the polymetric expansion.

#include <cstdint>

extern double Pduration, Qduration;   // the item's duration in beats, Pduration/Qduration
extern double Prod;                   // positions per beat
extern double Ratio;                  // positions per beat used to date the columns
extern double Kpress;                 // compression rate: positions merged into one column
extern int32_t Maxevent;              // number of sound-object instances

void InitItemTiming();
