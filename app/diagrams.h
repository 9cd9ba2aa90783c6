#pragma once
// The diagrams and pictures drawn in graphic windows.

// Disposes of the diagrams and pictures drawn in window w and resets its graphic extents; 1.
int KillDiagrams(int w);
