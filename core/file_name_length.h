#pragma once
// A document name holds at most 31 characters: the titles, the menus and the header
// lines that link the project's documents have room for no more. Names typed into
// dialog fields are cut to fit; names that come from anywhere else are refused.

#include "core/return_code.h"
#include "platform/windows.h"

inline constexpr int kMaxDocumentName = 31;   // characters of a document name

// A name of 32 characters or more is cut to 30 and '…', the user is told, and the field item
// of the dialog (or of window w's dialog) shows and selects the cut name: 1. Otherwise 0.
int TooLongFileName(char* name, plat::WindowRecord* dialog, int w, int item);

// A name that comes from a file given to open, a file chosen to locate a document or
// a header line: OK when it fits; NO after an alert naming it otherwise.
ReturnCode CheckFileNameLength(const char* name);
