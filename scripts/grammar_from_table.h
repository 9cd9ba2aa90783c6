#pragma once
// Grammar from a table: a table kept as tabulated text (cells separated by tabs,
// rows by returns) becomes one subgrammar. Each row gives a rule whose left argument
// comes from one column and its right argument from another, with a third column
// copied as the rule's remark. A cell is read in one of three formats:
// - ASCII: every character is a terminal named by a one-letter prefix and the
//   character's code ("a65" for A with the prefix a); a hyphen stays the silence "-",
//   "?" and a digit stay a wildcard, and spaces are skipped or coded as 32;
// - text: every word is a terminal, as written;
// - numeric: every number (words cut at blanks and "+") is the terminal "#" and it.
// The options are asked in the dialog 566 (items below); the rules are written at the
// end of the Grammar window and, with the rows' numbers, into the Scrap window.

#include <cstdint>
#include <string>

#include "core/file_types.h"
#include "core/return_code.h"
#include "platform/windows.h"

inline constexpr int16_t kGrammarFromTableDialog = 566;

// Cell formats, as GetArgumentInTableLine takes them.
inline constexpr int kAsciiCells = 0;
inline constexpr int kTextCells = 1;
inline constexpr int kNumericCells = 2;

// Asks for the table (open dialog) and its options, then writes its subgrammar at the
// end of the Grammar window; append: after a subgrammar separator. 1 done; 0 no file,
// a read or close error, or a failed compilation before the determinism check; ABORT
// cancelled; STOP or QUIT when the user stopped or quit during the conversion.
// Sets LoadOn while it reads; writes the Grammar, Alphabet, Scrap and Trace windows.
ReturnCode MakeGrammarFromTable(int append);

// The dialog's options at their defaults. 1.
ReturnCode ResetGrammarFromTableDialog(plat::DialogPtr dialog);

// Shows one table line cell by cell in the Notice window, each cell on a line of its
// own headed in blue by "[A] ", "[B] " ... (letters 1) or "[1] ", "[2] " ... (letters
// 0), then a line of dashes; the window scrolls to it. 1; 0 for an empty line; ABORT
// when memory fails.
ReturnCode PreviewLine(const char* line, int letters);

// Writes the terminals of cell `column` (0 = A) of the line into the Grammar and Scrap
// windows, in the format given, with the one-letter prefix of the ASCII format;
// inalphabet: each terminal goes into the Alphabet window too. 1 when the cell gave
// terminals, 0 when it is empty.
int GetArgumentInTableLine(const char* line, int column, char prefix, int format, int inalphabet, int skipspaces);

// Writes one terminal, followed by a space, into the Grammar and Scrap windows; with
// inalphabet it is appended to the Alphabet window (unless that names it already)
// when its first character may begin a terminal's name, and otherwise (or without
// inalphabet) it is written between single quotes. 1; 0 for an empty text.
int WriteTerminal(const char* text, int inalphabet);

// The text of cell `column` (0 = A) of a tab-separated line; "" when the line has
// fewer cells.
std::string TableCell(const char* line, int column);

// The table or text file chosen in the open dialog (after `prompt` in the Message
// window), open for reading: 1 with its name, specification and reference; 0 when
// none was chosen, or when it can't be opened ("Error opening %s", told).
int OpenTextFile(const char* prompt, FileNameBuffer& name, plat::FSSpec* spec, int16_t* refnum);
// Closes it: 1; 0 after "Unknown error closing ‘%s’ table file…".
int CloseTextFile(int16_t* refnum, const char* name);
