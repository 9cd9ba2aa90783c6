#pragma once
// The command handlers of the Search menu that find text and select brackets. The
// listings of the project's names are in app/listing_commands.h. Each takes the window
// it acts on (normally the front window) and returns a ReturnCode.

#include "core/return_code.h"

// The find-replace dialog comes to the front for text window w (the window searched),
// its find string selected. Refused with "You can search only text window…" for a
// window without text. OK.
ReturnCode mFind(int w);
// The selection of w becomes the find string, the clipboard left as it was; the
// dialog comes to the front. Refused as mFind. OK.
ReturnCode mEnterFind(int w);
// The next occurrences of the find string in w, each offered for replacing (skip,
// replace or stop). Refused as mFind. OK.
ReturnCode mFindAgain(int w);
// Selects the innermost group in brackets ((), [] or {}) around the selection's
// start, brackets included; with unbalanced brackets it beeps and selects nothing
// new; with no group around it, everything but the last character. NO for a window
// without text, else OK.
ReturnCode mBalance(int w);
