#pragma once
// The settings document and the preferences folder: the start-up settings
// "-se.startup" are looked for in the "Quelmor" folder of the user's preferences,
// then in the application's folder; the start-up and shut-down scripts follow the
// same rule.

#include "platform/files.h"

// 0 with spec naming the file when name is a file of the "Quelmor" folder of the
// preferences (a link is followed); otherwise the error (fnfErr when it is not there,
// also when the name is a folder).
int FindFileInPrefsFolder(plat::FSSpec* spec, const char* name);

// The start-up settings to read: "-se.startup" of the preferences folder when it is
// there, else of the application's folder (which need not hold it). 0, or the error
// of naming it.
int GetStartupSettingsSpec(plat::FSSpec* spec);

// Loads the settings document: the start-up settings with startup set, else the
// project's (FileName[wSettings] in its folder). A document that is not there is
// told in the Message window ("Can't find ‘…’ setting file..."); this version can't
// read one yet: an alert says so for the start-up settings, the Trace window for a
// project's (as for every document a project names that is not read), and the
// settings stay as they are. 1 loaded; 0. *out is set to 0.
int LoadSettings(int anytype, int applysizes, int startup, int tellothers, int* out);
