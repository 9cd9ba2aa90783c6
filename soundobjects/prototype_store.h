#pragma once
// The sound-object prototype store: the state of the prototypes of the current
// alphabet, and their release when the terminal list is about to change.

extern int ObjectTry;      // prototypes were tried for the current alphabet
extern int ObjectMode;     // prototypes are loaded and in use
extern int NeedAlphabet;   // prototypes exist without an alphabet, or an item needs them

// Asks to save the prototypes, then releases them down to the two built-in
// entries ("_" and "-"), gives up additional memory and rebuilds the reserve when
// it was used. 0 when the save question was not answered with 1, ABORT when a
// release fails, else the result of one turn of DoSystem.
int ReleaseObjectPrototypes();

void InitPrototypeStoreGlobals();
