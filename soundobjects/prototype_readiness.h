#pragma once
// Making sure that sound-object prototypes exist for the current alphabet before a
// task performs, before the prototype editor opens, and before each of its actions.

#include "core/return_code.h"

// Before an item is time-set or produced with a performance output: tries the
// prototypes once for the alphabet (sizing the store), loads the prototypes
// document when items need prototypes (asking when it has no name), and compiles
// the prototypes' Csound scores. 1 (also when the user declines), ABORT when
// cancelled, or the failing step's code.
ReturnCode CheckLoadedPrototypes();

// The Prototypes command: compiles what is needed, loads the prototypes of the
// alphabet when they were not tried, and shows iProto in the editor. The result of
// compiling the prototype's score, 0 when something could not be compiled or
// loaded, or the failing step's code.
int CheckPrototypes();

// Before every action of the prototype editor: an alphabet and a store for it
// exist, and iProto names a terminal's prototype. 1, 0 when there is no alphabet
// (the user was told), or ABORT.
int CheckiProto();
