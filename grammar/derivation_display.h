#pragma once
// Display, pauses and undo of a derivation.

extern int UndoFlag;   // an undo is possible: the Resume/Undo/Stop dialog is offered

void InitDerivationDisplay();
