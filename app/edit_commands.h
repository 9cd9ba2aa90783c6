#pragma once
// The command handlers of the Edit menu. Each takes the window it acts on (normally
// the front window) and returns a ReturnCode.

#include "core/return_code.h"

// Takes back the last action (LastAction): a paused step-by-step production undoes
// its step (UNDO); typing, a cut, a paste, a copy and the delete key in a text go
// through the text's own undo; the expansions of "Show periods" give way to the text
// they replaced; "nothing to undo" is forgotten. OK otherwise.
ReturnCode mUndo(int w);
// The clipboard commands, in a text window or in the front dialog's current field:
// NO for a window without text or fields (Paste: also a locked text). A cut that
// empties a text window forgets its file name, since its document is gone. OK.
ReturnCode mCut(int w);
ReturnCode mCopy(int w);
ReturnCode mPaste(int w);
ReturnCode mClear(int w);
ReturnCode mSelectAll(int w);   // selects the whole text, or the current field of a dialog; NO when w has none
ReturnCode mText(int w);        // token typing on or off (both items toggle it); OK
ReturnCode mToken(int w);
// Typing notes from a MIDI keyboard on or off: on, the notes played are typed as
// text into the last edited window (NO after an alert when MIDI is off or NoteOns are
// filtered out); off when it was on. Then w is activated. OK.
ReturnCode mTypeNote(int w);
// A performance control chosen in the chooser is typed into w when it is an unlocked
// text, else into the last edited window, with a bullet for each of its arguments
// (" _vel(•)"); OK, also when nothing was chosen.
ReturnCode mPickPerformanceControl(int w);
// The same for a grammar procedure, typed into the Grammar window, which then needs
// compiling. OK.
ReturnCode mPickGrammarProcedure(int w);
