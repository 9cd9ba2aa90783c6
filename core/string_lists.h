#pragma once
// The string lists loaded from the resource file at start-up: the names of the
// grammar procedures (list 304), of the performance controls (list 305) and of the
// General MIDI programs (list 306). The
// position of a name in its table is its procedure or control index; the index
// and argument-count tables hold the two numbers written before each name.

#include <cstdint>

#include "core/return_code.h"
#include "core/strings.h"

extern CStringTable p_GramProcedure;       // grammar procedure names, by procedure index
extern Hdl<int32_t> p_ProcNdx;             // the index written before each procedure name
extern Hdl<int32_t> p_ProcNArg;            // the number of arguments of each procedure
extern int MaxProc;                        // procedure names loaded
extern CStringTable p_PerformanceControl;  // performance-control names, by control index
extern Hdl<int32_t> p_PerfCtrlNdx;         // the index written before each control name
extern Hdl<int32_t> p_PerfCtrlNArg;        // the number of arguments of each control
extern int MaxPerformanceControl;          // control names loaded
extern CStringTable p_GeneralMIDIpatch;    // General MIDI program names
extern Hdl<int32_t> p_GeneralMIDIpatchNdx; // the program number (1 to 128) written before each name
extern int MaxGeneralMIDIpatch;            // program names loaded

// The General MIDI name of program (1 to 128): the entry whose number is program, or
// null when there is none (the names not loaded, a number out of range).
const char* GeneralMIDIpatchName(int program);

// Reads string list id into a new table of names in *p_strings (count in *p_count).
// With p_index, each string begins with an integer that goes to (*p_index)[i]; with
// p_nargs, one character later comes a second integer for (*p_nargs)[i]; the name is
// the rest after one more character. Tables are locked when lock is set. OK; ABORT
// when memory fails; 0 after the error alert for a missing list or a bad string
// (EmergencyExit is then set).
ReturnCode LoadStringResource(CStringTable* p_strings, Hdl<int32_t>* p_index, Hdl<int32_t>* p_nargs, int id,
                       int* p_count, int lock);

// The stop note of a string list that can't be read (format with two numbers); the
// program cannot go on: EmergencyExit is set. 0.
int ListError(const char* format, long a, long b);

// Loads the start-up string lists; the result of DoSystem, or ABORT.
ReturnCode LoadStrings();

void InitStringListGlobals();

// ---------------------------------------------------------------------------
inline constexpr int kGramProcedureList = 304;
inline constexpr int kPerformanceControlList = 305;
inline constexpr int kGeneralMIDIList = 306;
