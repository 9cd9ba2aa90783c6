#pragma once
// Remote control state.

extern int AEventOn;   // count of remote events being processed; suppresses questions

void InitRemoteControlGlobals();
