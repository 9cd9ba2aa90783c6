#pragma once
// Strings: the handle types that hold nearly all text of the program, and the
// copies and comparisons between them, fixed buffers and the length-prefixed
// strings of the platform's calls. Every copy is cut at its destination's
// capacity; the "Err." diagnostics appear only with Beta.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"

using CStringHandle = Hdl<char>;            // a NUL-terminated Mac Roman string
using CStringTable = Hdl<CStringHandle>;    // a handle of such handles

// Length-prefixed strings (a length byte and at most 255 characters).
int CopyPString(const unsigned char* src, unsigned char* dst);
// At most n characters of src into dst (n + 1 bytes), blanks becoming spaces.
int MyPtoCstr(int n, const unsigned char* src, char* dst);
unsigned char* in_place_c2pstr(char* s);    // in place; the length byte capped at 255
int Pstrcmp(const unsigned char* a, const unsigned char* b);  // 0 when equal, else -1

// Copies between buffers, tables and handles.
int MystrcpyStringToTable(CStringTable table, int32_t index, const char* s);  // 0 for a null table
int MystrcpyTableToString(int32_t n, char* dst, CStringTable table, int32_t index);  // at most n - 1 characters
ReturnCode MystrcpyStringToHandle(CStringHandle* p_h, const char* s);   // makes or grows *p_h; OK or ABORT
int MystrcpyHandleToString(int32_t n, int32_t start, char* dst, CStringHandle h);  // from offset start
int MystrcpyHandleToHandle(int32_t start, CStringHandle* p_dst, CStringHandle src);  // OK or ABORT

// Comparisons and measures.
int Mystrcmp(CStringHandle h, const char* s);       // 0 when equal, else 1 (also for null)
int MyHandlecmp(CStringHandle a, CStringHandle b);  // 1 when different; 0 when equal or either null
int32_t MyHandleLen(CStringHandle h);               // never more than the block's size - 1; 0 for null
int StripHandle(CStringHandle h);                   // leading and trailing white space removed in place
int Strip(char* s);
// *p_h receives the whole text of window w, stripped; 0 for a window without text, ABORT when memory fails.
ReturnCode GetTextHandle(CStringHandle* p_h, int w);
