#pragma once
// K parameters: numbered values 1..127 that rule weights, repeat counts and
// performance controls may refer to, and that MIDI controllers and scripts set.
// Tokens name K parameter k by the value 128 + k.

#include <cstdint>

#include "core/return_code.h"

inline constexpr int MAXPARAMCTRL = 127;        // K1 .. K127; index 0 unused
inline constexpr int32_t kNoParamValue = 2147483647;   // the parameter has no value

extern int32_t ParamInit[MAXPARAMCTRL + 1];    // first value the grammar gives each parameter
extern int32_t ParamValue[MAXPARAMCTRL + 1];   // current value

// Before a production: every parameter takes its initial value, and the rules whose
// weight or repeat count it controls take that value too. OK.
ReturnCode Ctrlinit();

void InitKParameters();   // every parameter without a value
