#pragma once
// TEMPORARY: a stand-in for the derivation control being written on another
// branch; replaced by it at the merge.

#include <cstdint>

#include "grammar/tokens.h"

extern int LimCompute;
extern int DeriveFurther;
extern int32_t TimeMax;

int Compute(TokenArray* pp_string, int fromgram, int togram, int32_t* p_length, int* p_repeat);
