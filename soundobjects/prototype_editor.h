#pragma once
// The prototype editor's pages: what each page shows of the prototype iProto.

#include <cstdint>

#include "core/return_code.h"

// Shows prototype j on every page; j below 2 or not below Jvok is brought into
// range and becomes iProto. 0 when there is no terminal, when the store has no
// slot for j, or when the prototype is inconsistent beyond repair; else the first
// page result other than 1, or 1.
int SetPrototype(int32_t j);

// Reads the pages back into prototype iProto and makes it consistent. 1 at once when
// iProto is not a terminal's prototype, or when force is 0 and the prototypes
// document is not changed; else the result of CheckConsistency(iProto, 1). The
// fields join the reading with the editor's pages: this version reads none yet.
// Reads iProto, Dirty[wPrototypes].
ReturnCode GetPrototype(int force);

// Page 5: the reference period, the duration in ms and in beats, the quantization
// step. 0 when j is not a terminal's prototype, else the result of DoSystem.
int SetPrototypePage5(int32_t j);
