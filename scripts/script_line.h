#pragma once
// One script line: its parsing (label, comment, a menu item's text, the instruction
// whose first phrase begins it, its arguments) and its execution or check, and the
// argument tables of the line being parsed, executed or recorded.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "core/strings.h"
#include "scripts/script_instructions.h"

// The argument tables of the current script line: argument i at index i of the table
// of its type. Each has (largest nargs of the instruction table) + 1 entries.
struct ScriptLineRec {
  CStringTable argtext = nullptr;     // text arguments and four-character codes, 200-byte string handles
  Hdl<int32_t> argint = nullptr;      // integers, notes (key numbers), Kx and Wx, compiled-line indices
  Hdl<uint32_t> argcode = nullptr;    // four-character codes, first character in the high byte
  Hdl<double> argreal = nullptr;      // float and double arguments
};

extern ScriptLineRec ScriptLine;

inline constexpr int kScriptArgTextSize = 200;

// Records instruction n (with the argument texts of ScriptLine) while a script is being
// recorded; 1.
int AppendScript(int n);
// The same, after argument (unless null) was copied into the first argument text; 1.
int AppendScriptWith(int n, const char* argument);

// The run modes of a line.
inline constexpr int kRunLine = 0;        // parse and do
inline constexpr int kCheckLine = 1;      // parse and validate, do nothing
inline constexpr int kCheckInitLine = 2;  // the check of the grammar's "INIT:" line

// Runs (mode 0), checks (mode 1) or checks as the grammar's "INIT:" line (mode 2) one
// script line held in line, in the context of window (8 Script, also for script files
// and lines carried by items, keys and the grammar; 12 Glossary, 13 Interaction; -1 a
// line checked for the compiled-line table). usedKeys: the used-key tables of a run of
// a script window (scripts/used_keys.h), or null. OK when the line was done or is
// empty; QUIT; FINISH for the end-of-script instruction; otherwise ABORT after
// ">>> Script aborted on: ..." in the Trace window, or with quiet the result as it is
// (0 for a line that names nothing). The three out-values serve the check of a script
// file and may be null: the Trace position of the folder lines of the last file
// instruction, 1 when the line was rewritten, and 0 (keep-line) when it was.
// Reads and sets ScriptLine, ScriptW, and whatever the instruction sets.
ReturnCode ExecScriptLine(char** usedKeys, int window, int mode, int quiet, CStringHandle line, int32_t linePos,
                          int32_t* p_folderLinesPos, int* p_scriptChanged, int* p_keepLine);

// How a line parses, before its arguments are read: the instruction's number and, in
// *p_text, the line without its label, comment and trailing blanks. kEmptyLine for a
// line with nothing to do, kMenuItemLine for a menu item's text (outside the Glossary
// and Interaction windows), kNoInstruction when nothing begins it.
inline constexpr int kEmptyLine = -1, kMenuItemLine = -2, kNoInstruction = -3;
int ParseScriptLine(const char* line, int window, std::string* p_text);

// Whether text (Mac Roman) is a line that names something: empty or a comment, a
// label, a menu item's text, or a line that an instruction's first phrase begins.
bool NamesScriptLine(const char* text);

// Why the last line that failed failed, as its messages in the Trace window said it
// (without their line breaks), or what it lacked; Mac Roman. Empty after a line that
// did not fail.
const std::string& LastScriptLineFailure();
// What the menu command that the last line ran returned before DoCommand passed up
// only the codes that stop a task: NO when it stopped without doing its work (a
// script goes on after it); OK for a line that ran no command.
int LastScriptLineCommandResult();
