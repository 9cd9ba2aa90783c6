#pragma once
// The Time accuracy dialog (15): time resolution (field 7), quantization (field 1)
// and set-up time (field 10) in milliseconds, and whether the dates are quantized
// (radio 3 on, radio 2 off).

#include "core/return_code.h"

// Shows Time_res, Quantization, SetUpTime and QuantizeOK. Quantizing without a
// metronome sets it to 60 beats a minute, after saying so. 1.
int SetTimeAccuracy();

// Takes, in this order: the set-up time (outside 0..2000 it is told, "Range of set-up
// time: 0 - 2000ms", and clamped); the time resolution (below 1: "Minimum time
// resolution: 1ms", 1 shown, refused); the quantization (below the resolution:
// "Minimum quantization: %ldms", the resolution shown, refused). A changed value marks
// the settings and the dialog changed. A refusal returns 0 with the dialog rewritten;
// otherwise the Graphic settings dialog is rewritten and OK returned.
ReturnCode GetTimeAccuracy();
