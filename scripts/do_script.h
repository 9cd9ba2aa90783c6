#pragma once
// The execution of one parsed script instruction (DoScript), on the frame common to
// every instruction: the working copy of the first argument, the windows an
// instruction is refused in, the run and check modes, and the results. The
// instruction families are in scripts/script_*_instructions.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/return_code.h"

extern int ScriptW;   // the window the running script acts on (typing, selection, clearing)

// Runs instruction n with the arguments in ScriptLine (scripts/script_line.h). usedKeys,
// window, mode, the folder-lines position and scriptChanged are those of
// ExecScriptLine; *p_lineRewritten is set when the instruction replaced its first
// argument by the name of a file that the user located. OK; 0 when refused (not
// allowed in this window, a failed wait, a file that can't be made); ABORT after a
// message (or for an unknown window name); QUIT; FINISH (the end of the script); or
// the result of the command the instruction runs.
ReturnCode DoScript(char** usedKeys, int window, int mode, int n, int32_t* p_folderLinesPos, int* p_scriptChanged,
                    char* p_lineRewritten);

// ---------------------------------------------------------------------------
// Between the frame and the families.

// What an instruction is called with.
struct ScriptCall {
  char** usedKeys;
  int window;
  int mode;
  int n;
  int32_t* p_folderLinesPos;
  int* p_scriptChanged;
  char* p_lineRewritten;
  char arg0[200];   // the working copy of argument 0 (at most 199 characters)
  bool Run() const { return mode == 0; }
  bool InitCheck() const { return mode == 2; }
  bool InGlossaryOrInteraction() const { return window == 12 || window == 13; }
};

// Each family carries out its instructions: true when n is one of them, with *p_r its result.
bool DoWindowFileInstruction(ScriptCall& c, ReturnCode* p_r);
bool DoSettingInstruction(ScriptCall& c, ReturnCode* p_r);
bool DoPerformanceInstruction(ScriptCall& c, ReturnCode* p_r);

// Argument i of the line as an integer, a real, a text.
int32_t ArgInt(int i);
double ArgReal(int i);
const char* ArgText(int i);
// The menu command whose item text is text, run on window w (its result); 0, told,
// when no menu holds it.
ReturnCode RunMenuCommand(int w, const char* text);
// Brings window w to the front as a script does. OK or the refusal of the window left.
ReturnCode BringToFront(int w);

// In the Trace window, where a checked script file is copied line by line, puts the
// volume and folder lines for a file found in folder dir of volume vref, in place of
// the folder line at *p_folderLinesPos (-1: at the insertion point). 0 when that
// position lies at or beyond the end of the Trace text, else 1.
int ChangeDirInfo(int32_t dir, int16_t vref, int32_t* p_folderLinesPos);

// format with one text argument, however long, and a copy of text cut to size - 1
// characters: the messages and names of lines that may be long.
std::string TextWith(const char* format, const char* a);
void CopyText(char* dst, std::size_t size, const char* src);

void InitDoScriptGlobals();
