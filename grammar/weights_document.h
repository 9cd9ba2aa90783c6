#pragma once
// The weights document ("-wg."): the compile date of the grammar, then the written
// weight of every rule, subgrammar after subgrammar, one per line.

// Saves the written weights of the compiled grammar in a document chosen in the save
// dialog. 1 saved; 0 cancelled, grammar not compilable or the file not made; RESUME
// while a task runs.
int SaveWeights();

// Reads a weights document chosen in the open dialog into the written weights and
// writes them into the Grammar window. 1 done (also after a read error, which is
// told); 0 cancelled or grammar not compilable; RESUME while a task runs.
int LoadWeights();
