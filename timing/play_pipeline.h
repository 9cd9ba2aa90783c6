#pragma once
// The road from an encoded item to its performance, and the functions and commands
// that play text. PlayBuffer1 takes one item through the glossary pass, the
// polymetric expansion and timing, the phase diagram, the prototypes and the
// interaction it needs, the time-setting, the drawing and the performance, and frees
// the diagram again; PlayBuffer wraps it with the start-up item and the item count
// of improvisations. Around them: the paragraph copier that the play commands and
// the grammar compiler share, the encoding of a selected item, the playing of every
// line of a text and the play-selection command.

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

// Takes one item through the play road: the glossary pass, which derives the item's
// glossary variables once through the glossary grammar (not when only drawing), the
// expansion, the phase diagram, the time-setting and the performance (displayonly:
// the piano roll is drawn, nothing sounds). The expansion works in place: the item
// is given back as it came unless improvising, playing a selection or drawing only.
// 1 performed or nothing to do; 0 item ignored (told: "Item ignored"); ABORT; QUIT;
// other codes of the passes and the performance.
int PlayBuffer1(TokenArray* pp_item, int displayonly);

// Performs the item after the start-up item when one is pending, and counts it;
// an improvisation stops with ABORT after its Maxitems-th item, once the output has
// drained. 0 when a performance is already on; ABORT on low memory; otherwise
// PlayBuffer1's result.
int PlayBuffer(TokenArray* pp_item, int displayonly);

// Plays every line of the text *p_text (a NUL-terminated string; lines beginning
// "//" are skipped; a line with variables is derived by the grammar when the user
// wants it, asked once per text). The last line's result (0 when no line was
// played); 1 for an empty or missing text; 0 when no output is on (told) or a save
// question was cancelled; ABORT; QUIT.
int PlayHandle(CStringHandle* p_text, int displayonly);

// The play-selection command: plays the items selected in text window w (else in
// LastComputeWindow) one after the other; in the Script window, runs the script. 1
// (also after a stop, the selection given back); 0 when no output is on (told) or
// there is no window to play; ABORT (memory refused, a cancelled question); QUIT;
// or the code that ended an item, a derivation or the script.
int PlaySelection(int w);

// Where the item that SelectionToBuffer reads from pos (in window w, before end)
// begins: blanks, returns, "[...]" remarks and lines beginning "//" are passed over. end when
// no item begins before end; -1 when a remark is left open.
int32_t ItemStart(int w, int32_t pos, int32_t end);

void InitPlayPipelineGlobals();
