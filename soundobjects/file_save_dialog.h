#pragma once
// The File save preferences dialog (FileSavePreferencesPtr), for the preferences of
// core/file_save_preferences.h. Radios 2 / 5 / 6 the file save mode, 7 / 8 the write
// mode, 14 / 15 / 16 the MIDI file type, 18 / 19 / 20 the score's line ends; field 3
// the score's name (shown while the Csound output is on), 9 the MIDI file's (while the
// MIDI file output is on), 22 the MIDI fade-out in seconds.

#include "core/return_code.h"

// Shows the preferences and the names. 1.
int SetFileSavePreferences();

// Takes the names (when the file save mode keeps or asks about the file: a changed
// name opens its file) and the fade-out. A fade-out outside 0..100 is alerted ("Range
// for MIDI fade out is 0..100 seconds") and asked for again ("Set fade out to…");
// cancelling leaves "[?]" in the field and returns 0. OK.
ReturnCode GetFileSavePreferences();
