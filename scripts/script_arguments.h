#pragma once
// The reading of a script line's phrases and arguments into ScriptLine
// (scripts/script_line.h), by the argument types of the instruction's template
// (scripts/script_instructions.h), and the window names that arguments give.

#include <cstdint>

#include "core/return_code.h"

// Reads the phrases and arguments of instruction n from text (NUL-terminated)
// beginning at start into ScriptLine. 1; 0 when refused (most refusals print their
// message in the Trace window); a negative code when the compiled-line table can't be
// had for a "script instruction" argument.
ReturnCode GetScriptArguments(int n, const char* text, int32_t start);

// The index (0 to 38) of the first window, in window-table order, whose name begins
// text at pos, case aside (ASCII); -4 when none does. Only the first 199 characters
// of text count.
int QMGetWindowIndex(const char* text, int32_t pos);

// Whether the text arguments of instruction n run to the end of the line (typed
// text, waits, MIDI streams, items).
bool TextRunsToEndOfLine(int n);
