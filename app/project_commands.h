#pragma once
// The project commands of the File menu: a new, empty project, and a project loaded
// from its grammar, whose header lines name the project's other documents. Each
// takes the window it acts on (normally the front window) and returns a ReturnCode.

#include "core/return_code.h"

// New project: after the save questions of the settings and of every document, the
// project is reset with the default texts and the start-up settings. OK; ABORT when
// the settings question was cancelled; NO when the reset failed or was cancelled.
ReturnCode mNewProject(int w);

// Load project: after the save questions, the project is cleared and the user
// chooses a grammar in the open dialog, which is loaded with the documents its
// header lines name, then the alphabet it names. OK; NO when the dialog was
// cancelled or a document could not be read; ABORT when a question was cancelled,
// the project could not be cleared, or the same file was refused twice.
ReturnCode mLoadProject(int w);
