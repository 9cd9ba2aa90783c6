#pragma once
// Lexical helpers of the compilers and loaders: cursors over a line, the pattern
// test Match, and the message for a missing punctuation mark.

#include <cstdint>

#include "core/strings.h"

// Advances *p_cursor over blanks (a return or line feed stops it) and returns the character there.
char NextChar(const char** p_cursor);
int CheckEnd(char c);   // 1 for NUL
// Advances *p_cursor to the first NUL, line feed or '[' (the end of an argument before a remark).
char GetEnd(const char** p_cursor);

// 1 when s begins with t and t is exactly n characters long; case: 1 exact, 0 ignoring case.
int Match(int caseFlag, CStringHandle s, CStringHandle t, int32_t n);
// Offset of the first occurrence of pattern in the text (exact case), *p_end after it;
// -1 when none (an empty pattern is found nowhere).
int32_t FindPattern(CStringHandle text, const char* pattern, int32_t* p_end);

// Prints to the Trace window that `expected` should follow `after` where `found` was read; 1.
int Expect(char expected, const char* after, char found);
