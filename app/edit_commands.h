#pragma once
// The command handlers of the Edit menu. Each takes the window it acts on (normally
// the front window) and returns a ReturnCode.

int mSelectAll(int w);   // selects the whole text, or the current field of a dialog; NO when w has none
// Typing notes from a MIDI keyboard on or off: on, the notes played are typed as
// text into the last edited window (NO after an alert when MIDI is off or NoteOns are
// filtered out); off when it was on. Then w is activated. OK.
int mTypeNote(int w);
