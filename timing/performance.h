#pragma once
// The performance engine's measure of the time that computing an item takes, so
// that an improvisation can leave the next item its share; and how a prototype
// played from its editor is performed.

#include <cstdint>

extern uint32_t ComputeStart;      // driver time when the last computation began
extern int32_t MaxComputeTime;     // the longest computation of an improvisation so far, ms
extern int PlayFromInsertionPoint; // a prototype is played from its editor's insert point: no pivot

void InitPerformanceGlobals();
