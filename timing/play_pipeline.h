#pragma once
// The road from text to performance: the paragraph copier that the play commands and
// the grammar compiler share, and the selection that the play-selection command keeps
// around its compile check.

#include <cstdint>

#include "core/strings.h"
#include "grammar/tokens.h"

extern int32_t Sel1, Sel2;   // the selection being played, saved around the compile check
extern int Nplay;            // times each item is performed

// Copies one paragraph of window w's text from *p_pos (below end) into *p_buffer (a
// handle of at least 3 bytes, grown by half as needed; the handle may change). With
// stripcomments "/*...*/" comments are dropped; with multiline returns do not end the
// paragraph (and with both, a "[" does). A return right after '¬' is a blank. 1 with
// the paragraph (trailing blanks and line feeds removed) and *p_pos after it; 0 when
// *p_pos >= end or the paragraph is too long (told); ABORT for a missing or too small
// buffer, or memory refused.
int ReadToBuff(int stripcomments, int multiline, int w, int32_t* p_pos, int32_t end, CStringHandle* p_buffer);

// Encodes the item at the selection of text window w (loose is handed to the
// encoder): from the selection's start, blanks and "[...]" remarks passed over, up
// to the first return that no continuation sign precedes. 1 with the new item in
// *p_item (the previous one freed) and *p_end after its text; 0 when nothing usable
// is selected (told); ABORT when memory fails; or the pattern compiler's result.
int SelectionToBuffer(int loose, int multiline, int w, TokenArray* p_item, int32_t* p_end);

// Takes one item through the play road: first the glossary pass, which derives the
// item's glossary variables once through the glossary grammar (not when only
// drawing). The item is given back unchanged afterwards unless improvising, playing
// a selection or drawing only. 1 performed or nothing to do; 0 item ignored; ABORT;
// QUIT; other codes of the glossary pass and the performance.
int PlayBuffer1(TokenArray* pp_item, int displayonly);

// Performs the item (displayonly: draws the piano roll only). 1 performed or nothing
// to do; 0 when a performance is already on; ABORT; QUIT; other codes of the
// performance.
int PlayBuffer(TokenArray* pp_item, int displayonly);

void InitPlayPipelineGlobals();
