#pragma once
// The sound-object prototype store: the state of the prototypes of the current
// alphabet, and their release when the terminal list is about to change.

#include <cstdint>

#include "core/memory.h"

// One MIDI byte with its date: prototypes keep delta dates, captured streams and
// MIDI-file tracks dates from their origin.
struct MIDIcode {
  int32_t time;       // ms
  int32_t byte;       // 0..255, status or data
  int32_t sequence;   // track or voice, 0 where the source has none
};

extern int ObjectTry;      // prototypes were tried for the current alphabet
extern int ObjectMode;     // prototypes are loaded and in use
extern int NeedAlphabet;   // prototypes exist without an alphabet, or an item needs them
extern int iProto;         // the prototype shown in the prototype editor
extern int CompiledCsObjects;          // the prototypes' Csound scores are compiled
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
