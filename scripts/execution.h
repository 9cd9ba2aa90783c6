#pragma once
// Script execution: the runs of a script window and of a script file, the start-up
// and shut-down scripts, and the nesting of running scripts. ScriptExecOn and
// ScriptRecOn are declared with the state core reads (core/engine_state.h); the
// running-script list with its functions (core/string_list.h).
//
// Each line goes through ExecScriptLine (scripts/script_line.h). A run ends at the
// end of its text, when a line fails (ABORT) or quits (QUIT), when a stop code or a
// pending request (EventState) meets it between lines, or when no script runs any
// more.

#include <cstdint>

#include "core/engine_state.h"
#include "core/file_types.h"
#include "core/return_code.h"
#include "core/string_list.h"

// The clock date (ticks) last stamped by a wait of a performance or a script;
// a performance that sees it change while script lines ran knows they waited.
extern uint32_t WhenItStarted;
extern int CurrentChannel;   // the MIDI channel 1..16 of the script's program changes; 1 for each item
extern int16_t CurrentVref;   // the folder where the running script finds its files
extern int32_t CurrentDir;
extern int StepScript;        // the user chose to run the Script window step by step

// Runs the text of window 8 (Script), 12 (Glossary) or 13 (Interaction). OK (also
// when it did not run because a script runs already), ABORT, QUIT, or the code that
// ended it; 0 for a window that is not a text window. With quiet no question is asked.
int RunScript(int window, int quiet);

// Runs (check 0) or checks (check 1) the script file name, from the Script window's
// folder, else from (CurrentVref, CurrentDir), else where the user locates it (name
// then takes the located name). OK when done or checked without failure; ABORT when
// the file can't be had, is no script document, or a line failed (the Trace window
// tells it, and so does the failure of the running command, with the line's number);
// QUIT; 0 when "+sc.startup" or "+sc.shutdown" is not found. A check goes through
// every line, and writes the file back with the lines it rewrote (*p_changed 1).
int RunScriptOnDisk(int check, FileNameBuffer& name, int* p_changed);

// Runs the script file name from the "Quelmor" folder of the preferences, else from the
// application's folder; *p_ran is 1 when it ran and returned OK. OK (also when there is
// no such file), QUIT when the script quit the program, or the failure of the running
// list.
ReturnCode RunScriptInPrefsOrAppFolder(const char* name, int* p_ran);

// Ends script recording and puts the Script dialog into its running look. OK.
ReturnCode StartScript();

// The pause between script lines: the Resume/Stop dialog until the user resumes (OK),
// stops (STOP) or quits (QUIT), or a task's ABORT.
ReturnCode InterruptScript();

// Runs one script line from outside a script (the command line's --do), as a script
// of depth one more: the line's result (FINISH counts as OK).
ReturnCode RunScriptLine(const char* text);

// Leaves one script level: the Message window is hidden and ScriptExecOn lowered (not
// below 0). OK. A line run outside a script is wrapped in ++ScriptExecOn and this.
ReturnCode EndScript();

// Ends every running script: ScriptExecOn 0, the running-script list emptied and
// made anew for 10 names. DoSystem's result, or ABORT when memory can't be had.
ReturnCode ResetScriptQueue();

void InitScriptGlobals();
