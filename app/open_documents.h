#pragma once
// Opening the documents the application is given (launched with them, or sent them
// by another application): each goes into the window of its kind, and a grammar,
// alphabet or data document brings the documents its header lines name.

#include <vector>

#include "platform/files.h"

// Opens the files in order. OK when every one was read; ABORT when one could not be
// (the reasons are lines of the Trace window, which is then shown at its end).
int OpenDocuments(const std::vector<plat::FSSpec>& files);
