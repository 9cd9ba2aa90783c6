#pragma once
// Whether remote events may drive the application. Remote control runs only for
// the same user and only when enabled; it is off unless the user turns it on.

extern int RemoteControlEnabled;   // 1: what a remote event asks for may run (0 at start-up)

void InitRemoteSettings();
