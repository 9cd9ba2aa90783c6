#pragma once
// Characters that a document's text could not hold. Reading a document marks each
// of them in its window's text with macroman::kReplacedChar, and the window keeps the
// code points they stood for, in text order. No compiler reads a line that holds a
// mark: the line is refused with a message naming it and the character, so that a
// lost character is never taken for something the user wrote.

#include <cstdint>
#include <string>

// The characters lost by a reading that appended text to window w, whose text was
// before characters long until then.
void NoteReplacedCharacters(int w, int32_t before, const std::u32string& lost);

// True when the line holds a replaced character: the line of window w's text that
// starts at offset start is then refused in the Trace window ("??? " and the line
// after the reason), and the caller counts an error.
bool RefuseReplacedLine(int w, int32_t start, const char* line);

void InitReplacedCharacters();   // start-up: no window holds a replaced character
void ForgetReplacedCharacters();   // the project ends: the marks go with its texts

// ---------------------------------------------------------------------------
// The code point of the n-th mark of window w's text (0 first), or 0 when the text
// has changed so that its marks no longer match what was read.
char32_t ReplacedCharacter(int w, int32_t n);
