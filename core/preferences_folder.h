#pragma once
// The "Quelmor" folder of the user's preferences, where the start-up files live:
// the start-up settings "-se.startup" and MIDI driver settings "-md.startup", and
// the start-up and shut-down scripts. A file that is not there is looked for in the
// application's folder; the start-up settings found there are copied into the
// preferences folder the first time.

#include <cstdint>

#include "platform/files.h"

// 0 with spec naming the "Quelmor" preferences folder (made when missing; a link to
// a folder is followed), or the error (paramErr for a file of that name).
int FindQMPrefsFolder(plat::FSSpec* spec);
// 0 with the id of the folder that spec names, or the error.
int GetFolderID(const plat::FSSpec* spec, int32_t* p_folderid);
// 0 with spec naming the file name of the preferences folder (a link is followed);
// fnfErr when it is not there, paramErr when it is a folder, or the error of the look-up.
int FindFileInPrefsFolder(plat::FSSpec* spec, const char* name);
// 1 when "-se.startup" is in the preferences folder or was copied there from the
// application's folder; 0 otherwise (no source, or the copy failed).
int CopyStartupSettings();
// The start-up settings to read or write: "-se.startup" of the preferences folder
// when it is there (or was copied there), else of the application's folder, which
// need not hold it. 0, or the error of naming it.
int GetStartupSettingsSpec(plat::FSSpec* spec);
