#pragma once
// The selection commands that work on the items selected in a text window without
// performing them normally: ShowPeriods replaces each item by its polymetric
// expansion in period notation (undoable), ExpandSelection prints each item's
// expansion after the selection with its Ratio and Prod, and TextToMIDIstream plays
// the selection while the events it sends are captured into the stream that a
// sound-object prototype can take them from. Items are read one by one with
// SelectionToBuffer and expanded with PolyMake.

#include "core/return_code.h"
#include "core/strings.h"

extern int ExpandOn;   // the expand-selection command runs

// The text that the last ShowPeriods replaced (the whole selection), which its undo
// (LastAction kExpansionReplaced in UndoWindow, at UndoPos) puts back; null none.
// The clipboard is left as the user had it.
extern CStringHandle h_ExpansionUndo;

inline constexpr int kExpansionReplaced = 10;   // LastAction: a selection replaced by its expansion

// Replaces each item selected in text window w by its expansion in period notation.
// 1; 0 (an invalid window, an empty selection, the alphabet not compiled, nothing
// encodable); ABORT; QUIT; or the printer's result.
ReturnCode ShowPeriods(int w);

// Prints the expansion of each item selected in w after the selection (under a
// script into OutputWindow): its plain token sequence, and in period notation when
// it is small enough; "Ratio = %u, Prod = %u" in the Message window. 1; 0; ABORT;
// QUIT; STOP; or the pending EventState.
int ExpandSelection(int w);

// Plays the first item selected in w with the capture on, so that the stream holds
// the events sent. The play's result; 0 (invalid window, empty selection, variables);
// ABORT (memory, a cancelled question, the strike mode dialog shown instead).
int TextToMIDIstream(int w);

// The undo of ShowPeriods: the selection of UndoWindow (the expansions) is replaced
// by the text they replaced, inserted at UndoPos. 1; 0 when there is nothing to undo.
int UndoShowPeriods();

void InitSelectionExpansionGlobals();
