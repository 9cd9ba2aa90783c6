#pragma once
// Loading the documents that a project's texts name.

#include "platform/files.h"

extern int LoadedGl;   // the glossary document is loaded (compiled or not)

void InitDocumentLoaderGlobals();

// Loads the alphabet named by window w's header lines (-1: the Data window's, or
// failing that the Grammar window's) from spec's folder (null: the alphabet's own).
// 1 loaded or nothing to load; 0 unreadable; ABORT when the file can't be opened.
int LoadAlphabet(int w, const plat::FSSpec* spec);
