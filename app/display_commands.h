#pragma once
// The command handlers of the Misc menu that change how texts and graphics look:
// the text sizes of the window w acts on (normally the front window), the colours
// and whether texts and graphics use them, the layout of the token keys, and the
// switches of how items are printed.

#include "core/return_code.h"

ReturnCode m9pt(int w);                 // SetFontSize(w, 9): NO for no window, else OK
ReturnCode m10pt(int w);
ReturnCode m11pt(int w);
ReturnCode m12pt(int w);
ReturnCode m13pt(int w);
ReturnCode m14pt(int w);
ReturnCode m16pt(int w);
ReturnCode m18pt(int w);
ReturnCode mChangeColor(int w);         // the colour alert; OK
ReturnCode mUseGraphicsColor(int w);    // graphics in colour, or in black on white; OK
ReturnCode mUseTextColor(int w);        // compiled text in colour, or not; OK
ReturnCode mAzerty(int w);              // the token keys laid out as on an AZERTY keyboard; OK
ReturnCode mQwerty(int w);              // ... as on a QWERTY keyboard; OK
ReturnCode mUseBullet(int w);           // the period sign printed "•" or "."; OK
ReturnCode mSplitTimeObjects(int w);    // items printed with blanks between their symbols, or not; OK
ReturnCode mSplitVariables(int w);      // variables printed apart, or not; OK

namespace app {

// The colour alert, until the user closes it with OK: each of its buttons chooses an
// entry of Color, whose new value the colour picker asks for; a colour chosen marks
// the settings changed (NewColors). Reads and sets Color, NewColors, Dirty. OK.
ReturnCode ChangeColor();

}  // namespace app
