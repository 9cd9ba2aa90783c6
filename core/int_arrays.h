#pragma once
// Closing gaps in arrays of 32-bit words (token arrays).

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"

// Moves the elements *p_j through *p_k + 1 down to position i. Afterwards *p_j is just
// after the last element moved and *p_k the new position of the old element *p_k.
// OK, or ABORT (nothing moved) when the range does not lie inside the array.
ReturnCode MoveDown(Hdl<int32_t> p_a, int32_t i, int32_t* p_j, int32_t* p_k);
