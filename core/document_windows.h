#pragma once
// Document windows: clearing a window, with its default content.

// Clears window w (with flag 1, puts its default content); 1 when cleared, 0 for w above 38.
int ClearWindow(int flag, int w);
