#pragma once
// Document windows: the changed flags and the clearing of a window, titles and
// menu entries that follow the file names, and the header lines by which the
// grammar, alphabet and data texts name the project's other documents.
//
// A header line begins with the 4-character FilePrefix of the linked kind. After
// the prefix, ':' introduces a name that does not begin with the prefix ("-ho.:x");
// otherwise the whole line is the name ("-ho.x"); '<' (or '‹') makes the line a
// placeholder that names no file ("-ho.<alphabet>"). Reading stops at the first line
// that begins "--"; names of 32 characters or more are passed over.

#include <cstdint>

#include "core/return_code.h"
#include "core/window_table.h"

int UpdateDirty(int force, int w);   // marks w's document changed and what depends on it uncompiled; 1
// Clears w after the save question (flag 1: its default content): 1 when cleared,
// the save question's result otherwise, 0 for w outside the windows.
ReturnCode ClearWindow(int flag, int w);
int ForgetFileName(int w);           // detaches w's file and its header lines; 1
int SetName(int w, int force, int tell);   // the title and menu entry of w follow its file name; 1

// 1 when w's text holds nothing but header lines and boilerplate (for the grammar,
// nothing above a "COMMENT:" line); 0 otherwise and for a window without text.
int IsEmpty(int w);

// The header lines.
int PutFirstLine(int w, const char* name, const char* prefix);   // writes or updates prefix's line; 1
int RemoveFirstLine(int w, const char* prefix);   // removes prefix's first line that is no placeholder; 1
int TellOthersMyName(int w);         // writes w's header line into the texts that name it; 1
int RemoveWindowName(int w);         // removes w's header lines from those texts; 1

// 1 and the name (at most 31 characters) when w's text links a document of kind;
// 0 otherwise.
int GetLinkedFileName(int w, int kind, char (&out)[kFileNameSize]);
// Alerts each header line of w's text whose name is too long to link a document (the
// reading above passes them over, so that nothing would say why the document is
// not there). The number of such lines.
int TellLongLinkedNames(int w);
// Forgets the header lines read from the texts of the project that ends.
void ForgetLinkedNames();
// How many texts' header lines are kept.
int LinkedNamesKept();

// The linked names, each brought up to date from the header lines of window w.
int GetAlphaName(int w);   // FileName[wAlphabet]; 1 found, 0
int GetMiName();           // the prototypes' name from the alphabet; a new one makes them untried; 1 found
int GetInName(int w);      // a new interaction name makes it uncompiled and unloaded; 1 found
int GetGlName(int w);      // a new glossary name makes it uncompiled and unloaded; 1 found
int GetSeName(int w);      // 1 when the settings' name is new (or the settings changed), else 0
ReturnCode GetKbName(int w);      // a new keyboard is loaded: the loader's result; 0; ABORT (tokens without keyboard)
ReturnCode GetCsName(int w);      // new Csound instruments are loaded: the loader's result; 0
int GetTimeBaseName(int w);   // a new time base is loaded: 1; 0 when not found, unchanged or not opened
using DocumentLoader = int (*)(int16_t refnum, int open);   // reads an open document of its kind
// A new name of kind in w's text: the document is opened and read by loader. The
// loader's result; ABORT when it can't be opened or located; 0 when not found or unchanged.
ReturnCode GetFileNameAndLoadIt(int kind, int w, DocumentLoader loader);
