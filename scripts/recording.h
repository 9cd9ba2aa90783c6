#pragma once
// Script recording.

#include "platform/files.h"

extern int TypeScript;   // the keys typed into a window are being recorded as one script line

// While a script is recorded, records the instructions that select the folder of a
// file just chosen in an open dialog. OK.
int RecordVrefInScript(const plat::FSSpec& spec);

// While recording, records the activation of text window w and its selection, so
// that a command recorded next acts on the same text. OK; 0 for a window above 38,
// not editable, or the Script window.
int RecordEditWindow(int w);

// Ends script recording: ScriptRecOn 0 and the REC button (item 5 of the Script
// dialog) off. OK.
int EndWriteScript();

// The script item counter and its clock: StartCount starts them unless running,
// StopCount(0) stops them (a pause, a stop). 1.
int StartCount();
int StopCount(int mode);

void InitRecordingGlobals();
