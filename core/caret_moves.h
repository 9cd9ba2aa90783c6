#pragma once
// Caret movement and selection in the text windows. With extend set a move widens
// the selection (from the old start when the new position lies after it, else to
// the old end); without it the caret goes to the new position. Each move returns
// 1, or 0 for a window without text.

#include <cstdint>

// Page up and down (11, 12), left and right (28, 29: by character, or by word with word set),
// up and down (30, 31: by paragraph). 1 for those keys, else 0.
int DoArrowKey(int w, int key, int extend, int word);
int MoveWord(int w, int direction, int extend, int word);
int MoveParagraph(int w, int direction, int extend);   // to the start of the next or previous non-empty line
int MoveLine(int w, int direction, int extend);        // to the start or the end of the current line
int MovePage(int w, int direction, int extend);
// For the start string, widens the selection to whole lines; 1, or 0 when nothing is left.
// Other text windows: 1; others 0.
int SelectSomething(int w);
