#pragma once
// The weights document ("-wg."): the compile date of the grammar, then the written
// weight of every rule, subgrammar after subgrammar, one per line.

#include "core/return_code.h"

// Saves the written weights of the compiled grammar in a document chosen in the save
// dialog; the new file takes the former one's place only once complete. 1 saved; 0
// cancelled, grammar not compilable or the file not made or written (told); RESUME
// while a task runs.
ReturnCode SaveWeights();

// Reads a weights document chosen in the open dialog into the written weights and
// writes them into the Grammar window. A document read whole changes every weight;
// one that is cut or holds a line that is no weight (0 or more) changes none ("Can't
// read weight file…"). 1 done; 0 cancelled, not opened, not read, not wanted (another
// compilation of the grammar, or a newer version) or grammar not compilable; RESUME
// while a task runs.
int LoadWeights();
