#pragma once
// The grammar compiler's pause.

// The pause of a compilation that the user asked for by a click: 1 to go on,
// ABORT, or QUIT.
int InterruptCompile();

// The poll every compiler makes once per line: 0 to go on, or the code that ends
// the pass (a stop of the user, or a pending EventState).
int PollCompileInterrupt();
