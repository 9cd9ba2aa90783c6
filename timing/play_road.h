#pragma once
// The road from an encoded item to its performance. PlayBuffer1 takes one item through
// the glossary pass, the polymetric expansion and timing, the phase diagram, the
// prototypes and the interaction it needs, the time-setting, the drawing and the
// performance, and frees the diagram again; PlayBuffer wraps it with the start-up item
// and the item count of improvisations.

#include "core/return_code.h"
#include "grammar/tokens.h"

extern int Nplay;   // times each item is performed

// Takes one item through the play road: the glossary pass, which derives the item's
// glossary variables once through the glossary grammar (not when only drawing), the
// expansion, the phase diagram, the time-setting and the performance (displayonly:
// the piano roll is drawn, nothing sounds). The expansion works in place: the item
// is given back as it came unless improvising, playing a selection or drawing only.
// 1 performed or nothing to do; 0 item ignored (told: "Item ignored"); ABORT; QUIT;
// other codes of the passes and the performance.
// Reads Improvize, PlaySelectionOn, GlossGram, ShowGraphic, ShowPianoRoll, POLYconvert,
// SkipFlag, EventState; sets CurrentChannel, MaxDeriv, SetTimeOn, TempMemory,
// TempMemoryUsed, EventState (a play-again request it answers).
ReturnCode PlayBuffer1(TokenArray* pp_item, int displayonly);

// Performs the item after the start-up item when one is pending, and counts it;
// an improvisation stops with ABORT after its Maxitems-th item, once the output has
// drained. 0 when a performance is already on; ABORT on low memory; otherwise
// PlayBuffer1's result.
// Reads SoundOn, FirstTime, p_Initbuff, Maxitems, PlaySelectionOn, ShowGraphic,
// DisplayItems, Jvok; sets ItemNumber, FirstTime, NoAlphabet, SoundOn (while it waits
// for the last item to drain).
ReturnCode PlayBuffer(TokenArray* pp_item, int displayonly);

void InitPlayRoadGlobals();
