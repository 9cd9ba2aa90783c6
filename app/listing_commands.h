#pragma once
// The listings of the Search and Windows menus, printed into the Notice window (which
// they empty first) and read from their start. Each takes the front window and
// returns a ReturnCode.

#include "core/return_code.h"

// The variables the grammar uses, then those used but never defined (neither by a
// rule nor by the glossary) and those defined but never used; the project is
// compiled first (its errors told, nothing listed). "No variables found" without a
// variable table. OK.
ReturnCode mCheckVariables(int w);
// The terminal symbols of the alphabet, compiled again first when it is out of date;
// "No terminal symbols found (other than simple notes)" when it has none. OK.
ReturnCode mListTerminals(int w);
// The reserved words: the structure signs, the note conventions, the subgrammar
// types, rule operators and derive modes, the grammar procedures and performance
// controls with their arguments, the null-string names and the section headers. OK.
ReturnCode mListReserved(int w);
// The history of the Message window, oldest first; then the Notice, Info and Message
// windows come to the front, in this order. OK.
ReturnCode mShowMessages(int w);
