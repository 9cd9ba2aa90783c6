#pragma once
// The script lines attached to an object, which the performance runs when the
// object starts: each node of the list names a compiled script line (p_Script).

#include "core/return_code.h"
#include "timing/phase_diagram.h"

// Runs the lines the list names, in order, as from the Script window and quietly;
// the first result other than 1 stops the list. Under a remote event the lines run
// only while remote control is enabled. The result of the last line run (1 for an
// empty list); ABORT for a refused list or a line index the table doesn't hold; 0
// for a line this version can't run, which the Trace window names.
// Reads AEventOn, RemoteControlEnabled, p_Script, Jscriptline; sets ScriptExecOn (one
// more while the lines run).
ReturnCode ExecuteScriptList(Hdl<SpecNode> list);
