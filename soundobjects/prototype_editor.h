#pragma once
// The prototype editor's pages: what each page shows of the prototype iProto.

#include <cstdint>

// Shows prototype j on every page; j below 2 or not below Jvok is brought into
// range and becomes iProto. 0 when there is no terminal, when the store has no
// slot for j, or when the prototype is inconsistent beyond repair; else the first
// page result other than 1, or 1.
int SetPrototype(int32_t j);

// Page 5: the reference period, the duration in ms and in beats, the quantization
// step. 0 when j is not a terminal's prototype, else the result of DoSystem.
int SetPrototypePage5(int32_t j);
