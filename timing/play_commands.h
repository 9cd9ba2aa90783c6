#pragma once
// The commands that play text: every line of a text, and the selection of a window.
// They ask the questions a play needs (saving changed documents, deriving variables,
// resetting the random sequence) before handing each item to the play road.

#include "core/return_code.h"
#include "core/strings.h"

// Plays every line of the text *p_text (a NUL-terminated string; lines beginning
// "//" are skipped; a line with variables is derived by the grammar when the user
// wants it, asked once per text). The last line's result (0 when no line was
// played); 1 for an empty or missing text; 0 when no output is on (told) or a save
// question was cancelled; ABORT; QUIT.
// Reads OutMIDI, OutCsound, WriteMIDIfile, ResetControllers, CompiledAl, CompiledGr,
// CompiledGl, VoksInGrammar, AllowRandomize, UsedRandom; sets PlaySelectionOn and
// Improvize (for each line, given back), ShownBufferSize, SaidTooComplex, UsedRandom.
ReturnCode PlayHandle(CStringHandle* p_text, int displayonly);

// The play-selection command: plays the items selected in text window w (else in
// LastComputeWindow) one after the other; in the Script window, runs the script. 1
// (also after a stop, the selection given back); 0 when no output is on (told) or
// there is no window to play; ABORT (memory refused, a cancelled question); QUIT;
// or the code that ended an item, a derivation or the script.
// Reads OutMIDI, OutCsound, WriteMIDIfile, ResetControllers, CyclicPlay, InitThere,
// p_InitScriptLine, AllowRandomize, MemoryRefusals; sets LastComputeWindow,
// PlaySelectionOn and Improvize (given back), FirstTime, Nplay, Sel1, Sel2,
// ShownBufferSize, SaidTooComplex, UsedRandom, ScriptExecOn, CurrentVref and
// CurrentDir (around the grammar's init line).
ReturnCode PlaySelection(int w);
