#pragma once
// Whether remote events may drive the application. Remote control runs only for
// the same user and only when enabled; it is off unless the user turns it on, with
// the line "RemoteControlEnabled 1" in the file "remote-control" of the Quelmor
// preferences folder (a file that others may write is not used).

#include <string>

extern int RemoteControlEnabled;   // 1: what a remote event asks for may run (0 at start-up)

inline constexpr char kRemoteSettingsName[] = "remote-control";

void InitRemoteSettings();
// The settings file's path (UTF-8).
std::string RemoteSettingsPath();
// Reads RemoteControlEnabled from the settings file: 0; fnfErr when there is none (the
// setting stays off); another error with *why (a file others may write, a line that
// is not "RemoteControlEnabled 0" or "RemoteControlEnabled 1").
int ReadRemoteSettings(std::string* why);
