#pragma once
// Writing and reading documents: the header lines, whole window texts as plain
// text or HTML, and whole files read into a window.

#include <cstdint>

#include "platform/files.h"

int NoReturnWriteToFile(const char* s, int16_t refnum);           // 1; 0 for -1; ABORT on a write error
int WriteToFile(int html, int eol, const char* s, int16_t refnum);  // eol 0 CR, 1 CR LF, 2 LF, other none
int WriteHeader(int w, int16_t refnum, const plat::FSSpec& spec);   // 1; 0 for -1; ABORT
int WriteFile(int htmlmode, int eol, int16_t refnum, int w, int32_t length);
int WriteEnd(int w, int16_t refnum);                                // 1; 0 for -1
int ReadFile(int w, int16_t refnum);   // appends the open file to w's text; 1; 0; ABORT
