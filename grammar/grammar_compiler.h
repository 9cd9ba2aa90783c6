#pragma once
// The grammar compiler's pause.

// The pause of a compilation that the user asked for by a click: 1 to go on,
// ABORT, or QUIT.
int InterruptCompile();
