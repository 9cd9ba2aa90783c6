#pragma once
// Document windows: the changed flags and the clearing of a window, titles and
// menu entries that follow the file names, and the header lines by which the
// grammar, alphabet and data texts name the project's other documents.

#include <cstdint>

#include "core/window_table.h"

int UpdateDirty(int force, int w);   // marks w's document changed; 1
int ClearWindow(int flag, int w);    // clears w after the save question (flag 1: default content)
int ForgetFileName(int w);           // detaches w's file; 1
int SetName(int w, int force, int tell);   // the title of w follows its file name; 1
int TellOthersMyName(int w);               // writes w's header line into the texts that name it; 1
// 1 and the name (at most 31 characters) when w's text links a document of kind;
// 0 otherwise.
int GetLinkedFileName(int w, int kind, char (&out)[kFileNameSize]);
int GetAlphaName(int w);                   // FileName[wAlphabet] from w's header lines; 1 found, 0

// 1 when w's text holds nothing but header lines and boilerplate (for the grammar,
// nothing above a "COMMENT:" line); 0 otherwise and for a window without text.
int IsEmpty(int w);

// The prototypes' name from the alphabet; a new one makes the prototypes untried. 1 when found.
int GetMiName();
// The keyboard, Csound instruments and other linked documents named in w's text,
// each loaded when its name changed: the loader's result, 0 when nothing was loaded.
int GetKbName(int w);
int GetCsName(int w);
using DocumentLoader = int (*)(int16_t refnum, int open);   // reads an open document of its kind
int GetFileNameAndLoadIt(int kind, int w, DocumentLoader loader);
