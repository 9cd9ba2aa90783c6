#pragma once
// Script recording.

#include "platform/files.h"

extern int TypeScript;   // the keys typed into a window are being recorded as one script line

// While a script is recorded, records the instructions that select the folder of a
// file just chosen in an open dialog. OK.
int RecordVrefInScript(const plat::FSSpec& spec);

// The script item counter and its clock: StartCount starts them unless running,
// StopCount(0) stops them (a pause, a stop). 1.
int StartCount();
int StopCount(int mode);

void InitRecordingGlobals();
