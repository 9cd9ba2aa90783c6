#pragma once
// The sound-object prototype store: the state of the prototypes of the current
// alphabet, and their release when the terminal list is about to change.

#include "core/engine_state.h"   // ObjectTry, ObjectMode, NeedAlphabet, iProto, CompiledCsObjects
#include "core/memory.h"

extern Hdl<char> p_CompiledCsoundScore;   // per prototype: its Csound score is compiled (null: none yet)

// Marks prototype j's Csound score uncompiled (nothing outside the table); 1.
int ForgetCompiledCsoundScore(int j);

// Asks to save the prototypes, then releases them down to the two built-in
// entries ("_" and "-"), gives up additional memory and rebuilds the reserve when
// it was used. 0 when the save question was not answered with 1, ABORT when a
// release fails, else the result of one turn of DoSystem.
int ReleaseObjectPrototypes();

// Before an item is time-set or produced with a performance output: brings the
// prototypes up to date (tries them once for the alphabet, loads the linked
// document when an item needs them, compiles their Csound objects). 1 (also when
// the user declines), ABORT when cancelled, or the failing step's code.
int CheckLoadedPrototypes();

void InitPrototypeStoreGlobals();
