#pragma once
// Remote control state; AEventOn and SkipFlag are declared with the state core
// reads (core/engine_state.h).

#include "core/engine_state.h"

extern int Maxitems;   // items an improvisation plays before it stops (0: no limit)

void InitRemoteControlGlobals();
