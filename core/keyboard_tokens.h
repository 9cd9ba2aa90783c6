#pragma once
// Token mode: the 52 letter keys type the token strings of the keyboard document.

#include "core/return_code.h"
#include "core/strings.h"

inline constexpr int kTokenCount = 52;   // A..Z then a..z

extern int Token;              // token mode is on
extern int KeyboardType;       // the layout of the token keys: 0 AZERTY, 1 QWERTY
extern CStringTable p_Token;   // the 52 token strings

// The token index that letter index i (0..51) types under the layout.
int Key(int i, int type);

// The Keyboard dialog (21): keyboard field i (0..51) is item 30 + i for i up to 25 and
// 56 + i from 26 on; it shows the token Key(i, KeyboardType); box 108 is token mode.
// Writes each token that is not empty into its field. 1.
int SetKeyboard();
// Each token takes the text of its field in a new block. A field that holds more
// than a token can (255 characters) is refused before any token changes: "The token
// of key ‘A’ is too long: a token holds at most 255 characters", the field selected,
// 0. OK; ABORT when memory runs out (the tokens already taken stay).
ReturnCode GetKeyboard();

ReturnCode InitKeyboardTokens();      // the default tokens "A".."Z" and "."; OK or ABORT

// Every token back to its letter ("A".."Z", and "." for the lower-case keys), shown
// in the Keyboard dialog's fields, token mode off, the keyboard document forgotten.
// Unless force, asks "Suppress all tokens" (default No) first and returns any answer
// but Yes; a changed keyboard document is offered for saving. OK; ABORT when the save
// question was cancelled or memory failed.
ReturnCode ResetKeyboard(int force);
