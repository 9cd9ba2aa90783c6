#pragma once
// Remote control state.

extern int AEventOn;   // count of remote events being processed; suppresses questions
extern int SkipFlag;   // skip the item being produced (the 'skip' event, an interaction key)

void InitRemoteControlGlobals();
