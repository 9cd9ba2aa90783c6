/*
 * Closes a gap in a word array by sliding a block down, with both bounds updated for the caller's
 * next step.
 */
#include "core/int_arrays.h"

#include <cstring>

#include "core/messages.h"
#include "core/return_code.h"

ReturnCode MoveDown(Hdl<int32_t> p_a, int32_t i, int32_t* p_j, int32_t* p_k) {
  if (p_a == nullptr || p_j == nullptr || p_k == nullptr) return ABORT;
  const int64_t j = *p_j, k = *p_k;
  const int64_t count = HandleCount(p_a);
  if (i < 0 || j < i) {
    if (Beta) Alert1("Err. MoveDown(). range");
    return ABORT;
  }
  if (k + 1 < j) {   // nothing to move
    *p_k = static_cast<int32_t>(k - (j - i));
    return OK;
  }
  if (k + 1 >= count) {
    if (Beta) Alert1("Err. MoveDown(). range");
    return ABORT;
  }
  // With i = 1, j = 4, k = 5, elements 4 to 6 land on 1 to 3; *p_j becomes 7 and *p_k 2.
  std::memmove(*p_a + i, *p_a + j, static_cast<std::size_t>(k + 2 - j) * sizeof(int32_t));
  *p_j = static_cast<int32_t>(k + 2);
  *p_k = static_cast<int32_t>(k - (j - i));
  return OK;
}
