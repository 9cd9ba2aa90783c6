#pragma once
// Token mode: the 52 letter keys type the token strings of the keyboard document.

#include "core/strings.h"

inline constexpr int kTokenCount = 52;   // A..Z then a..z

extern int Token;              // token mode is on
extern int KeyboardType;       // the layout of the token keys: 0 AZERTY, 1 QWERTY
extern CStringTable p_Token;   // the 52 token strings

// The token index that letter index i (0..51) types under the layout.
int Key(int i, int type);

int InitKeyboardTokens();      // the default tokens "A".."Z" and "."; OK or ABORT

// Every token back to its letter ("A".."Z", and "." for the lower-case keys), token
// mode off, the keyboard document forgotten. Unless force, asks first (the answer is
// returned unless it is Yes). OK; ABORT when the save question was cancelled or
// memory failed.
int ResetKeyboard(int force);
