#pragma once
// The date of a document read back from its header, and the header taken off a
// document just read into its window.

#include "core/return_code.h"
#include "core/strings.h"

inline constexpr int kFileInfoSize = 50;   // the initial room of each date text

extern CStringTable p_FileInfo;   // per window: the date text of the loaded document ("Date: ...")

ReturnCode InitDocumentHeader();          // the 39 empty date texts; OK or ABORT

// When the line holds "Date:", *p_dest receives the line from there to its end: 1;
// else 0 (an ABORT when memory fails).
ReturnCode GetDateSaved(const char* line, CStringHandle* p_dest);
// The date of window w's text, from the first line that holds one ("" when none). 1.
int GetFileDate(int w, CStringHandle* p_dest);
// After a document was read into window w: its date is kept and its header removed
// (for the document windows), and the window is marked clean. 1.
int GetHeader(int w);
