#pragma once
// Escapes in find and replace strings.

// In place: "^n" becomes '¬' and a return, "^p" and "^r" a return, "^t" a tab; the string
// ends at its first return. 1.
int ConvertSpecialChars(char* s);
