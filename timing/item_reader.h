#pragma once
// Reading text as items: the paragraph copier that the play commands and the grammar
// compiler share, where an item of a selection begins, and the encoding of a selected
// item.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"
#include "grammar/tokens.h"

extern int32_t Sel1, Sel2;   // the selection being played, saved around the compile check

// Copies one paragraph of window w's text from *p_pos (below end) into *p_buffer (a
// handle of at least 3 bytes, grown by half as needed; the handle may change). With
// stripcomments "/*...*/" comments are dropped; with multiline returns do not end the
// paragraph (and with both, a "[" does). A return right after '¬' is a blank. 1 with
// the paragraph (trailing blanks and line feeds removed) and *p_pos after it; 0 when
// *p_pos >= end or the paragraph is too long (told); ABORT for a missing or too small
// buffer, or memory refused.
// Reads ScriptExecOn (a script is told in the Trace window, not by an alert).
ReturnCode ReadToBuff(int stripcomments, int multiline, int w, int32_t* p_pos, int32_t end,
                      CStringHandle* p_buffer);

// Encodes the item at the selection of text window w (loose is handed to the
// encoder): from the selection's start, blanks and "[...]" remarks passed over, up
// to the first return that no continuation sign precedes. 1 with the new item in
// *p_item (the previous one freed) and *p_end after its text; 0 when nothing usable
// is selected (told); ABORT when memory fails; or the pattern compiler's result.
// Reads CompiledPt, Editable, ScriptExecOn, EmergencyExit; sets SelectOn while it reads.
ReturnCode SelectionToBuffer(int loose, int multiline, int w, TokenArray* p_item, int32_t* p_end);

// Where the item that SelectionToBuffer reads from pos (in window w, before end)
// begins: blanks, returns, "[...]" remarks and lines beginning "//" are passed over. end when
// no item begins before end; -1 when a remark is left open.
// Reads only window w's text; sets no global.
int32_t ItemStart(int w, int32_t pos, int32_t end);

void InitItemReaderGlobals();
