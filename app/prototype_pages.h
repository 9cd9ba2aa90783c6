#pragma once
// The clicks on the pages of the sound-object prototype editor: the front page
// "Object Prototypes" (26) and the pages 2 to 8 (27 to 32, 36). Each action acts on
// the prototype shown, iProto, and ends by showing it again. This version has the
// import of a MIDI file (item 47 of the front page, item 37 of page 5); the editor's
// other buttons are not used yet.

// A click on item of page w: the dialog controller's result (kDialogUsed when the
// click was used, kDialogNotUsed when this version has no action for it, or the
// ReturnCode of the action that is passed up).
// Reads and sets iProto and what the action reads and sets; sets Nw for the front page.
int DoPrototypePage(int w, int item);
