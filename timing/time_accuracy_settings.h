#pragma once
// The Time accuracy dialog: time resolution, quantization and set-up time, and
// whether the dates are quantized.

// Shows Time_res (field 7), Quantization (field 1), SetUpTime (field 10) and
// QuantizeOK (radio 3 on, else radio 2). Quantizing without a metronome sets it to
// 60 beats a minute, after saying so. 1.
int SetTimeAccuracy();
