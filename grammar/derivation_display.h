#pragma once
// Display, pauses and undo of a derivation: the work strings shown in the Trace
// window, the pause that turns the user's answer into a derivation code, and the
// step back to the work string shown before.

#include "core/engine_state.h"  // UndoFlag
#include "core/return_code.h"
#include "grammar/compiled_grammar.h"
#include "grammar/tokens.h"

// A pause or a stop request during a derivation in subgrammar igram of *p_gram: runs
// the event loop until the user resumes, stops or (step by step) undoes. OK to go
// on; FINISH to leave this subgrammar; AGAIN to search again; ABORT; QUIT; UNDO.
ReturnCode InterruptCompute(int igram, GramRec* p_gram, int replay, int type, int direction);

// Shows the work string: performed with play, else printed at the end of the Trace
// window with DisplayProduce and kept on the display stack; then polls the user.
// OK, or a stop code (the pending EventState first).
ReturnCode ShowItem(int igram, GramRec* p_gram, int play, TokenArray* pp_string, int replay, int direction, int unused);

// During a replay, an undo asks whether to forget the further recorded choices;
// forgetting them clears *p_replay and may turn on planning. OK, or ABORT.
ReturnCode AskToForgetChoices(int* p_replay);

// One step back: the work string becomes the one displayed before, from the copy
// kept when it was shown, and the Trace text after it is deleted. *p_replay may be
// cleared when the user forgets the further choices. OK, 0 (nothing to undo), ABORT,
// or the code that ended the wait.
ReturnCode Undo(TokenArray* pp_string, int* p_replay);

// Prints rule irul of subgrammar igram at the end of the Trace window (trace of a
// derivation). 1, or ABORT when it could not be printed.
ReturnCode TraceRule(GramRec* p_gram, int igram, int irul);

void InitDerivationDisplay();
