#pragma once
// Document windows: the changed flags and the clearing of a window, titles and
// menu entries that follow the file names, and the header lines by which the
// grammar, alphabet and data texts name the project's other documents.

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
