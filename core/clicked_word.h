#pragma once
// The word under the caret (for help) and the remark of an item.

#include <cstdint>

#include "core/strings.h"

inline constexpr int kClickedWordSize = 256;   // what GetClickedWord writes, terminator included
inline constexpr int kRemarkSize = 201;        // what GetInitialRemark writes, terminator included

// The quoted text or the word at w's selection (with a leading '_' and a trailing '('), selected
// and copied to out; 1, or 0 when there is none.
int GetClickedWord(int w, char* out);
// Shows the help entry of the clicked word; the result of GetClickedWord.
int ShowHelpOnText(int w);
// Copies the first bracketed remark of the text (at most 200 characters) to out; 1.
int GetInitialRemark(CStringHandle text, char* out);
