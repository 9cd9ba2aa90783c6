#pragma once
// Typing into the current window, with the undo bookkeeping of typed text and the
// token mode of the keyboard document.

#include <cstdint>

#include "core/return_code.h"

extern int UndoWindow;   // the window of the edit to undo
extern int32_t UndoPos;  // where that edit started
extern int VariableOn;   // token mode: a variable name is being typed as plain letters
extern int SpaceOn;      // a blank was just typed

inline constexpr int kTyping = 1;   // LastAction: typed text
inline constexpr int kCut = 3;      // LastAction: text cut

// One typed key for the current window Nw; modifiers: nonzero when the shift key was held (an
// arrow then extends the selection).
// 1; ABORT when Nw is not a window; 0 when the user cancels the save question.
ReturnCode TypeChar(char c, int modifiers);

void InitTyping();
