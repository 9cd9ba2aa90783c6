#pragma once
// The string lists loaded from the resource file at start-up.

#include "core/strings.h"

extern CStringTable p_GramProcedure;       // grammar procedure names, by procedure index
extern int MaxProc;
extern CStringTable p_PerformanceControl;  // performance-control names, by control index
extern int MaxPerformanceControl;
extern CStringTable p_GeneralMIDIpatch;    // General MIDI program names

void InitStringListGlobals();
