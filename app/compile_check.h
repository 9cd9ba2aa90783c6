#pragma once
// Compilation before a task: whatever is out of date is compiled.

// Compiles what is stale (grammar and alphabet, weights, glossary, time patterns,
// interaction, Csound objects). 1, ABORT on low memory, else 0 or the failing
// step's code.
int CompileCheck();
