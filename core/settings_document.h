#pragma once
// The settings document ("-se.", window General settings 25): in one file the
// settings of every subsystem, and at its end the text of the Start string window.
// "-se.startup" is the one read at start, looked for in the "Quelmor" folder of the
// user's preferences, then in the application's folder (core/preferences_folder.h).
//
// A document is read whole before anything of it is taken: one that is cut, holds
// a line that does not read or a value out of its range, leaves every setting and
// the start string as they were.

#include "core/file_types.h"
#include "core/preferences_folder.h"
#include "core/return_code.h"
#include "platform/files.h"

extern int Port;      // the serial port of the first MIDI interfaces, kept for the documents
extern int Portbit;   // 0 for port 1, 32 for port 2

void InitSettingsDocumentGlobals();

// Writes the settings document. startup: it is "-se.startup"; inplace: into the file
// that spec names (made when it is not there: the start-up settings then go into the
// preferences folder), else into the file chosen in the save dialog, proposing name
// (empty: the default name), which spec then names. A save writes a new file beside
// the document and takes its place only once it is complete. 1 saved, also while a
// script runs (nothing is written then); 0 cancelled or failed (told, and the
// document left as it was).
int SaveSettings(int startup, int inplace, FileNameBuffer& name, plat::FSSpec* spec);

// Reads the settings document: "-se.startup" with startup set, else the project's
// (FileName[wSettings] in its folder; when it is not there the user may locate it,
// of any kind with anytype). applysizes: the window font sizes and rectangles are
// applied; tellothers: the other documents' header lines take the settings' name.
// 1 loaded; 0 or CheckFileName's result when not found ("Can't find ‘…’ setting
// file..."); 0 after a read error ("Error reading ‘%s’ settings file…") or a version
// the user did not want read; ClearWindow's result when the Start string window was
// not cleared. *out is set to 0.
ReturnCode LoadSettings(int anytype, int applysizes, int startup, int tellothers, int* out);
