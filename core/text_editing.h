#pragma once
// Line reading over the text of a window. A line ends at a return, a line feed
// alone, or a return and line feed together (documents from any system read line
// by line), at a NUL, or at the end offset.
//
// ReadLine, the joining reader every compiler uses: with join set it skips leading
// blanks, removes "/*...*/" comments (also across lines) and makes a line that
// begins "//" empty; always, '¬' right before a line end joins the next line to
// this one. Each line comes back in a new block, trailing blanks removed.
// ReadLine1, the plain reader: comments removed, into a fixed buffer.
// Both pass every character through Filter.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"

// The typographic form of c made plain: dashes, curly quotes and the middle dot.
char Filter(char c);

// The next line of window w from *p_pos (below end) into a new block in *p_line (the old
// block is released first). 1 with the line; 0 at the end of the text; ABORT for a window
// without text or when the block can't be had. *p_skipped: blanks skipped before the line.
ReturnCode ReadLine(int join, int w, int32_t* p_pos, int32_t end, CStringHandle* p_line, int32_t* p_skipped);

// The next line of window w from *p_pos into buf (size bytes, at least 3). 1 with the line;
// 0 at the end of the text or for a window without text. A line longer than size - 2 is cut:
// without report the rest comes back as the next line; with report the cut is told and 0 returned.
int ReadLine1(int report, int w, int32_t* p_pos, int32_t end, char* buf, int32_t size);
