#pragma once
// Script recording: while the REC button of the Script dialog is on, the user's
// actions are written as script lines at the end of the Script window, so that
// running the script replays them. Every command handler records its own
// instruction through AppendScript (scripts/script_line.h); the operations here
// start and end recording, collect typed keys into one "Type" line, record the
// window and selection the typing goes to, the folder of a file chosen, the
// switches of the control panel, a menu choice that records nothing of its own,
// and the synchronisation wait chosen from the Script dialog.

#include <cstdint>

#include "core/return_code.h"
#include "platform/events.h"
#include "platform/files.h"

extern int TypeScript;   // the keys typed into a window are being recorded as one script line

// Ends the open "Type" line (another window comes to the front). OK.
ReturnCode EndTypedScriptLine();

// Starts recording: the counter stopped, the MIDI output reset, the Script window in
// front with its trailing blanks trimmed to one return, the REC button on, and the
// script's folder that of the Script window. OK.
ReturnCode InitWriteScript();

// Ends script recording: ScriptRecOn 0 and the REC button (item 5 of the Script
// dialog) off. OK.
ReturnCode EndWriteScript();

// While a script is recorded, records the instructions that select the volume and
// the folder of a file just chosen in an open dialog, each only when it changed. OK.
ReturnCode RecordVrefInScript(const plat::FSSpec& spec);

// While recording, records the activation of text window w and its selection, so
// that a command recorded next acts on the same text. OK; 0 for a window above 38,
// not editable, or the Script window.
ReturnCode RecordEditWindow(int w);

// Records a key typed into window w: a character goes onto the open "Type" line (the
// window and its selection recorded before the first), backspace and return get
// lines of their own. OK; 0 for a window that takes no typing or the Script window;
// nothing is recorded when not recording or with the command key held.
ReturnCode ScriptKeyStroke(int w, const plat::Event& keyEvent);

// Records the switch instruction of control-panel check box `button`, switched to
// on (1) or off (0). OK (also for a box without an instruction).
ReturnCode RecordButtonClick(int button, int on);

// Records the menu choice (menu << 16 | item) by its item's text, which a script
// line runs as that command, when the command recorded nothing of its own since
// mark (RecordedLineCount() before it ran). OK.
ReturnCode RecordMenuChoice(int32_t choice, int64_t mark);
// The script lines recorded since the program started.
int64_t RecordedLineCount();

// A MIDI message received while recording (and no script runs), as the instruction
// that sends it again: a program change (146 for its channel, then 71), a switch controller 64..95 on or off
// (86, 87), a controller 96..121 (75), a channel mode message (76, 77, 79, 80, 81,
// 82). Called by the MIDI listener. OK when recorded; 0 for a message that has no
// instruction (or when nothing is recorded).
int RecordMIDIMessage(int status, int data1, int data2);

// The Script dialog's synchronisation button: the wait for a key or a MIDI note
// recorded as instruction 14. OK.
ReturnCode WaitForSyncScript();

// The script item counter and its clock: StartCount starts them unless running,
// StopCount(n) stops them, giving the next recorded instruction the number of items
// produced as its first argument; otherwise it ends the open "Type" line unless n
// is 16 (a pause or a stop pass 0). 1.
int StartCount();
int StopCount(int n);

void InitRecordingGlobals();
