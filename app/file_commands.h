#pragma once
// The commands of the File menu that save documents. Each takes the window it
// acts on (normally the front window) and returns a ReturnCode. The lower layers
// reach mSaveFile and mSaveSettingsAs through core's hook table (core/app_hooks.h).

#include "core/app_hooks.h"

namespace app {
int mSaveFile(int w);         // saves w's document in place, or asks for a name when it has none
int mSaveSettingsAs(int w);   // the settings document under a new name
}  // namespace app

int mSaveAs(int w);           // asks for a name and a format, then saves: the saver's result (NO when not saved)
int mSaveSettings(int w);     // the settings document, in place
int mGoAway(int w);           // closes window w (GoAway): its document is offered for saving first
// Quit: after the save questions of the settings and of every document, QUIT; ABORT
// when one was cancelled; NO when the user keeps a running script going.
int mQuit(int w);
