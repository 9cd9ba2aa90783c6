#pragma once
// Reading a document into its window from the File menu: Open file, which reads the
// file the user chooses into the front window's document by the window's kind, and
// Revert to saved, which reads a document's own file again. Both take the window
// they act on (normally the front window) and return a ReturnCode.

#include "core/return_code.h"

// Open file: the user chooses a file in the open dialog, filtered on the kind of w's
// document (a window without a document of its own stands for the last edited
// text). A text window that holds text is cleared first after the user's Yes;
// after a No the file is appended, and the window keeps its own document (its name,
// folder and file), so that the next Save never writes over the file appended from.
// A grammar brings the documents its header lines name and its alphabet; an
// alphabet or data document brings those it names. The loader's result: OK; NO
// cancelled or not read; ABORT when a question was cancelled or the user refused a
// file of another kind.
ReturnCode mOpenFile(int w);

// Revert to saved: after the user's Yes, w's document is read again from its file.
// The file is read first: the text is replaced only by a document read whole, and
// one that can't be read leaves the text and its changed mark as they were (the
// command then fails). OK; NO declined, refused (no file) or not read.
ReturnCode mRevert(int w);
