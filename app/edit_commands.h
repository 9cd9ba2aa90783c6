#pragma once
// The command handlers of the Edit menu. Each takes the window it acts on (normally
// the front window) and returns a ReturnCode.

// Takes back the last action (LastAction): a paused step-by-step production undoes
// its step (UNDO); typing, a cut, a paste, a copy and the delete key in a text go
// through the text's own undo; the expansions of "Show periods" give way to the text
// they replaced; "nothing to undo" is forgotten. OK otherwise.
int mUndo(int w);
// The clipboard commands, in a text window or in the front dialog's current field:
// NO for a window without text or fields (Paste: also a locked text). A cut that
// empties a text window forgets its file name, since its document is gone. OK.
int mCut(int w);
int mCopy(int w);
int mPaste(int w);
int mClear(int w);
int mSelectAll(int w);   // selects the whole text, or the current field of a dialog; NO when w has none
int mText(int w);        // token typing on or off (both items toggle it); OK
int mToken(int w);
// Typing notes from a MIDI keyboard on or off: on, the notes played are typed as
// text into the last edited window (NO after an alert when MIDI is off or NoteOns are
// filtered out); off when it was on. Then w is activated. OK.
int mTypeNote(int w);
// A performance control chosen in the chooser is typed into w when it is an unlocked
// text, else into the last edited window, with a bullet for each of its arguments
// (" _vel(•)"); OK, also when nothing was chosen.
int mPickPerformanceControl(int w);
// The same for a grammar procedure, typed into the Grammar window, which then needs
// compiling. OK.
int mPickGrammarProcedure(int w);
