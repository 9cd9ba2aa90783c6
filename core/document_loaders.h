#pragma once
// Loading a project: the grammar, whose header lines name the project's other
// documents; the alphabet, which names the prototypes, keyboard, Csound instruments
// and MIDI orchestra; and the glossary, read when it is first needed. Each reads its
// document into its window, takes its header off and gives the documents it links
// their folder.

#include <cstdint>

#include "core/return_code.h"
#include "platform/files.h"

extern int LoadedGl;   // the glossary document is loaded (compiled or not)

void InitDocumentLoaderGlobals();

// Reads the open grammar file refnum (spec names it) into the Grammar window, then
// loads the settings, MIDI driver settings, MIDI orchestra, interaction and time
// base it names, and takes the names of its glossary and alphabet (the caller loads
// the alphabet). 1, or the result of loading the settings; 0 when the file can't be
// read (its name is forgotten); ClearWindow's result when the window was not cleared.
ReturnCode LoadGrammar(const plat::FSSpec* spec, int16_t refnum);

// Loads the alphabet named by window w's header lines (-1: the Data window's, or
// failing that the Grammar window's) from spec's folder (null: the alphabet's own);
// when it is not there the user may locate it. 1 loaded or nothing to load; 0
// cancelled or unreadable; ABORT when the question was cancelled, the file can't be
// opened or its name is refused.
ReturnCode LoadAlphabet(int w, const plat::FSSpec* spec);

// Reads the glossary document FileName[wGlossary] into the Glossary window, unless it
// is loaded already (anytype: the user may locate a file of any kind; activate: the
// window comes to the front). 1 loaded or already loaded; 0.
int LoadGlossary(int anytype, int activate);

// Tells that the document of kind w named name was not loaded because this version
// has no reader for its kind yet: a line of the Trace window, and a failure of the
// running command. 0, the loaders' result for a document not read.
int TellNotLoaded(int w, const char* name);
