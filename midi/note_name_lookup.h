#pragma once
// Finding the note name that begins a text, as the compilers read simple notes: an
// index of the current convention's names (first and second spellings), made from
// the name tables and made again when they change, so that a token costs a few
// look-ups instead of a pass over the 256 names.

#include <cstdint>

// The note number (the key before the C4key shift) of the first name of the current
// convention, in the order of its first spellings by note number then its second
// spellings, that the text at s begins with and that no digit follows; *p_length
// the name's length, *p_name (when given) the name (kept until the tables change). -1 when
// none (or no tables), *p_length and *p_name then left as they were.
int FindNoteName(const char* s, int32_t* p_length, const char** p_name = nullptr);

// False when no note name of the current convention begins with c: the text need not
// be looked up.
bool MayStartNoteName(char c);

// The tables were made again (or dropped): the index is made again when next used.
void ForgetNoteNameIndex();
