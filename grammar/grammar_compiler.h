#pragma once
// The grammar compiler's state and pause.

extern int NotFoundMetronom;     // 1 until the grammar's metronome procedure is met
extern int NotFoundNatureTime;   // 1 until its striated or smooth procedure is met
extern long CompileDate;         // clock time of the last compilation; a change tells a recompilation

// The pause of a compilation that the user asked for by a click: 1 to go on,
// ABORT, or QUIT.
int InterruptCompile();

// The poll every compiler makes once per line: 0 to go on, or the code that ends
// the pass (a stop of the user, or a pending EventState).
int PollCompileInterrupt();

void InitGrammarCompilerGlobals();
