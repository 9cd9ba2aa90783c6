#pragma once
// Printing. This system has no printer of its own: Print writes the text of the
// front window into a text file chosen in the save dialog (UTF-8 with LF line ends,
// as a text editor or a printing program takes it), and Page setup says so. Both take
// the window they act on and return a ReturnCode.

#include "core/return_code.h"

// Page setup: tells that printing goes to a text file, which has no pages. OK.
ReturnCode mPageSetup(int w);

// Print: w's text (the last edited text when w has none) into the file chosen in the
// save dialog, written beside it and given its name once complete. OK (also when the
// dialog was cancelled); ABORT when the file could not be written (told).
ReturnCode mPrint(int w);
