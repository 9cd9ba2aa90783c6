#pragma once
// The commands of the File menu that save documents. Each takes the window it
// acts on (normally the front window) and returns a ReturnCode.

int mSaveFile(int w);         // saves w's document in place, or asks for a name when it has none
int mSaveAs(int w);           // asks for a name and a format, then saves
int mSaveSettings(int w);     // the settings document, in place
int mSaveSettingsAs(int w);   // the settings document under a new name
