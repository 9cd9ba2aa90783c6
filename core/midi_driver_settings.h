#pragma once
// The MIDI driver settings document ("-md.", the Buffer window 17 standing for it in
// the window tables): which endpoints the driver uses. This is its envelope, the
// header for no window and the line "CoreMIDI"; the block that follows is the
// driver's (midi/endpoint_settings.h, reached through the hook table). "-md.startup"
// is the one read at start, from the "Quelmor" folder of the user's preferences,
// else from the application's folder; it is written on request.

#include <cstdint>

#include "core/return_code.h"
#include "platform/files.h"

// 0 with spec naming "-md.startup": the preferences folder's when it is there (or,
// with creating, where it will be made), else the application folder's; or the error
// of the look-up (fnfErr when the file is not there).
int GetMidiDriverStartupSpec(plat::FSSpec* spec, int creating);

// The file becomes the project's driver settings: its name in FileName[wBuffer] and
// in the other documents' header lines, its folder in the window tables. 1.
int RememberMdFile(const plat::FSSpec* spec);

// Reads an open document (its name line must be exactly "CoreMIDI") and closes it.
// 1 read; 0 otherwise, the driver's settings unchanged.
int ReadMidiDriverSettings(int16_t refnum);

// Opens and reads the document spec names, which becomes the project's ("Error
// opening the file '%s'." or "Error reading the file '%s'." otherwise). 1 or 0.
int LoadMidiDriverSettings(const plat::FSSpec* spec);

// The user chooses a document in the open dialog, which is loaded. 1, or 0.
int OpenMidiDriverSettings();

// Loads the driver settings that window w's header lines name, looked for in w's
// own folder. 1 loaded; 0 none named or not loaded.
int LoadLinkedMidiDriverSettings(int w);

// Loads "-md.startup" at start-up; it does not become the project's document. 1
// loaded; 0 none or failed (told in the Message window).
int LoadMidiDriverStartup();

// Writes the whole document into the open file (a new file beside spec's, which
// takes its place when closed complete) and closes it. 1; 0 when a write failed
// (the former document left as it was).
int WriteMidiDriverSettings(int16_t refnum, const plat::FSSpec* spec);

// The user chooses where to save in the save dialog. 1 saved; 0 cancelled or a
// write failed; the creation failure otherwise.
ReturnCode SaveMidiDriverSettings();

// Saves the settings as "-md.startup" after the user agreed, made in the preferences
// folder when it is nowhere yet. 1, or 0.
int SaveMidiDriverStartup();
