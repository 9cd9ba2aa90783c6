#pragma once
// Reading an open document line by line, and the one-number lines of the documents
// that hold values (settings, weights, keyboard, time base, orchestra ...).
//
// *p_pos is the file offset at which the next line starts: the caller sets it to 0
// before the first line and keeps it between calls; the file is positioned there
// before each read and just after the line afterwards, so a caller may position the
// file itself between lines. A line ends at CR, LF or CR LF, or at a NUL.

#include <cstdint>
#include <string>
#include <vector>

#include "core/return_code.h"
#include "core/strings.h"

// The next line into *p_line and *p_completeline (both released and made anew).
// contin: '¬' before a line end joins the next line; comments: a line that begins
// "//" (after blanks) comes back empty in *p_line; skipspaces: leading blanks are
// skipped; html: *p_completeline is read back from HTML. *p_line loses its trailing
// blanks, *p_completeline keeps comments and blanks.
// 1 line read; STOP (-7) the file ended before a line end (the last line, maybe
// empty); 0 read error; ABORT memory.
ReturnCode ReadOne(int contin, int html, int comments, int16_t refnum, int skipspaces, CStringHandle* p_line,
            CStringHandle* p_completeline, int32_t* p_pos);

// Which of ReadOne's two forms of a line ReadLineText gives.
enum class LineForm { Complete, Trimmed };
// The next line as a string, in the given form (arguments as ReadOne's). 1 or STOP:
// *out holds the line; 0 or ABORT: it did not read and *out is unchanged.
ReturnCode ReadLineText(int html, int comments, int16_t refnum, int skipspaces, LineForm form, std::string* out,
                 int32_t* p_pos);

// Every line from *p_pos to the end of the file, the last one (maybe empty) included,
// appended to *lines as ReadLineText gives them one by one; the file is read in one
// piece. OK, *p_pos the end; 0 after a read error (*lines and *p_pos unchanged).
ReturnCode ReadLinesToEnd(int html, int comments, int16_t refnum, int skipspaces, LineForm form,
                          std::vector<std::string>* lines, int32_t* p_pos);

// One number on the next line (comment lines come back empty, blanks skipped); a line
// is a number when it begins with '-', '+' or a digit.
// ReadInteger: 1 (or STOP for a last line without line end); 0 for an empty, comment
// or non-number line (value unchanged) and after a read error.
int ReadInteger(int16_t refnum, int* p_value, int32_t* p_pos);
// ReadLong: 1, also for a non-number line or a read error (value unchanged); 0 for an
// empty or comment line.
ReturnCode ReadLong(int16_t refnum, int32_t* p_value, int32_t* p_pos);
// ReadUnsignedLong: as ReadLong; "0x" hexadecimal is read too, a leading zero stays decimal;
// a non-number is reported in the Trace window.
ReturnCode ReadUnsignedLong(int16_t refnum, uint32_t* p_value, int32_t* p_pos);
// ReadFloat: as ReadInteger, and 0 for a text that is no decimal number.
int ReadFloat(int16_t refnum, double* p_value, int32_t* p_pos);
