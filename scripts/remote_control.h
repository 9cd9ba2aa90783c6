#pragma once
// Remote control state.

extern int AEventOn;   // count of remote events being processed; suppresses questions
extern int SkipFlag;   // skip the item being produced (the 'skip' event, an interaction key)
extern int Maxitems;   // items an improvisation plays before it stops (0: no limit)

void InitRemoteControlGlobals();
