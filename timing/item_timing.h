#pragma once
// The figures of the last expanded item, set by the polymetric expansion, and the
// time-accuracy settings that the timing reads.

#include <cstdint>

extern double Pduration, Qduration;   // the item's duration in beats, Pduration/Qduration
extern double Prod;                   // positions per beat
extern double Ratio;                  // positions per beat used to date the columns
extern double Kpress;                 // compression rate: positions merged into one column
extern int32_t Maxevent;              // number of sound-object instances
extern int OkShowExpand;              // the expansion is small enough to be printed in period notation

// Time accuracy (stored in the settings document).
extern int32_t Quantization;          // ms
extern int QuantizeOK;                // quantize the dates
extern int FixedMaxQuantization;      // the user fixed the largest quantization an item may need
extern int32_t SetUpTime;             // ms before a performance starts

// Shows the duration line of the last expanded item in the Message window (store 1:
// also kept in the message history); 1.
int ShowDuration(int store);

void InitItemTiming();
