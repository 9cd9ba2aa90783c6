#pragma once
// The MIDI driver settings document: which endpoints the driver uses. "-md.startup"
// is the one read at start, from the "Quelmor" folder of the user's preferences, else
// from the application's folder.

#include "platform/files.h"

// 0 with spec naming "-md.startup": the preferences folder's when it is there (or,
// with creating, where it will be made), else the application folder's; or the error
// of the look-up (fnfErr when the file is not there).
int GetMidiDriverStartupSpec(plat::FSSpec* spec, int creating);

// Loads "-md.startup" at start-up. This version has no reader of the driver's block
// yet: a start-up document that is there is told by an alert, and the driver keeps
// its defaults. 1 loaded; 0 none or not read.
int LoadMidiDriverStartup();

// Loads the driver settings that window w's header lines name, looked for in w's
// own folder. 1 loaded; 0 none named or not loaded.
int LoadLinkedMidiDriverSettings(int w);
