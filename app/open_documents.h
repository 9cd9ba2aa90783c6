#pragma once
// Opening the documents the application is given (launched with them, or sent them
// by another application): each goes into the window of its kind, and a grammar,
// alphabet or data document brings the documents its header lines name.

#include <vector>

#include "core/return_code.h"
#include "platform/events.h"
#include "platform/files.h"

extern int DocumentsNotOpened;   // 1 when the last open-documents event could not read every document

void InitOpenDocumentsGlobals();

// Opens the files in order. OK when every one was read; ABORT when one could not be
// (the reasons are lines of the Trace window, which is then shown at its end).
ReturnCode OpenDocuments(const std::vector<plat::FSSpec>& files);

// The handler of the open-documents and print-documents events: the event's files (host
// paths) are opened with OpenDocuments; a script among them is run by start-up. 0.
int MyHandleODOC(const plat::HighLevel& event);

// After a command read file into window w (a grammar, alphabet or data document) and
// took up the documents its header lines name: each named document that was neither
// in the file's folder nor located, and each name that is no plain file name (those
// of the alphabet it brought too), is told in the Trace window and as a failure of
// the command. The number told.
int TellLinkedDocumentsNotFound(int w, const plat::FSSpec& file);
