#pragma once
// Find and replace in a text window.

#include <cstdint>

#include "core/return_code.h"

inline constexpr int kFindStringSize = 256;   // at most 255 characters

extern char FindString[kFindStringSize];
extern char ReplaceString[kFindStringSize];
extern int TargetWindow;   // the window searched
extern int IgnoreCase;     // letters match whatever their case
extern int MatchWords;     // only whole words match
extern int Finding;        // a find string exists

// Selects the next occurrence of FindString in TargetWindow after its selection; 1, or ABORT
// when there is none or the user does not go on from the beginning. *p_wrapped: the search
// has already passed the beginning of the text.
ReturnCode GetNextOccurrence(int* p_wrapped);
// Replaces the target window's selection with ReplaceString; 1.
ReturnCode Replace();
// The user's choice for one occurrence: 1 skip, 2 replace, 3 stop.
int GetReplaceCommand();
// The replacement loop: every occurrence asked about (all 0) or replaced (all 1); 1.
int FindReplace(int all);
// Reads the find-replace dialog: 1; 0 when a string is longer than it can hold
// (255 characters), after "The find string is too long: it holds at most 255
// characters" (or "replace"), nothing changed. Writes it: 1.
int GetFindReplace();
int SetFindReplace();

void InitFindReplace();
