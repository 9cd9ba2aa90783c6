/*
 * Turns a tab-separated table into grammar rules, one for each row. MakeGrammarFromTable opens the
 * file, shows its first filled line and the dialog, then reads the file again from the top and
 * writes each row as a numbered left side, arrow and right side. The cells pass through
 * GetArgumentInTableLine, which cuts them into terminals for WriteTerminal. Output goes to the
 * Grammar and Scrap windows together, and new names may also join the Alphabet window. Once the
 * file is open and LoadOn is raised, each way out goes through EndConversion, which undoes both.
 */
#include "scripts/grammar_from_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/date.h"
#include "core/dialog_items.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/terminals.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

// The items of the dialog.
enum TableItem : int {
  // These are the item numbers of the dialog itself: ModalDialogItem returns them and ControlAt
  // looks controls up by them, so they must agree with its item list.
  kOK = 1,
  kCancel = 2,
  kReset = 9,
  kLeftColumn = 13,
  kRightColumn = 14,
  kFirstRow = 16,
  kLastRow = 18,
  kORD = 20,
  kRND = 21,
  kLIN = 22,
  kSUB = 23,
  kSUB1 = 24,
  kLeftASCII = 27,
  kLeftText = 28,
  kLeftNumeric = 29,
  kRightASCII = 31,
  kRightText = 32,
  kRightNumeric = 33,
  kIntoAlphabet = 34,
  kNotIntoAlphabet = 35,
  kArrowBoth = 38,   // "-->"
  kArrowBack = 39,   // "<->"
  kArrowLeft = 40,   // "<--"
  kLeftPrefix = 42,
  kRightPrefix = 44,
  kLeftSkip = 45,
  kRightSkip = 46,
  kNextLine = 47,
  kRemarkColumn = 49,
  kPOSLONG = 50,
};

// Runs parallel to kTypeNames, because Chosen returns an index that is used for both: kSUB is at
// index 3, and so is “SUB”. A new type needs an entry at the same place in each.
constexpr int kTypeItems[] = {kORD, kRND, kLIN, kSUB, kSUB1, kPOSLONG};
constexpr const char* kTypeNames[] = {"ORD", "RND", "LIN", "SUB", "SUB1", "POSLONG"};
// Paired by index with kArrowNames in the same way.
constexpr int kArrowItems[] = {kArrowBoth, kArrowBack, kArrowLeft};
constexpr const char* kArrowNames[] = {"-->", "<->", "<--"};
// The index of the chosen button is stored directly as the cell format, so the order here must
// follow the values of kAsciiCells, kTextCells and kNumericCells. The same holds for the right
// side.
constexpr int kLeftFormats[] = {kLeftASCII, kLeftText, kLeftNumeric};
constexpr int kRightFormats[] = {kRightASCII, kRightText, kRightNumeric};
constexpr int kAlphabetItems[] = {kIntoAlphabet, kNotIntoAlphabet};

constexpr std::size_t kMaxCell = 195;     // characters of a cell (ASCII) or a word (text, numeric)
constexpr std::size_t kMaxRemark = 254;
constexpr const char* kTooLong = " << too long line >> ";

// The Alphabet window names it already.
bool InAlphabet(const std::string& name) {
  // The text is fetched afresh on each call, so a name added a moment ago is found. Whole words
  // are compared: a search for a9 is not satisfied by a97.
  const std::string text = WindowText(wAlphabet);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find_first_not_of(" \t\r", at);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t\r", start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, end - start, name) == 0 && end - start == name.size()) return true;
    at = end;
  }
  return false;
}

// Into the Grammar and Scrap windows, where the conversion writes.
void Both(const std::string& s) {
  PrintBehind(wGrammar, s.c_str());
  PrintBehind(wScrap, s.c_str());
}

plat::Control* ControlAt(plat::DialogPtr d, int item) {
  const plat::DialogItem* it = plat::DialogItemAt(d, item);
  // Null for an unknown item as well as for one without a control; IsOn then counts it as off.
  return it != nullptr ? it->control : nullptr;
}

bool IsOn(plat::DialogPtr d, int item) {
  plat::Control* c = ControlAt(d, item);
  return c != nullptr && plat::GetControlValue(c) > 0;
}

// Turns on one radio button of a group and the others off.
template <std::size_t N>
void Choose(plat::DialogPtr d, const int (&group)[N], int item) {
  // An item outside the group would turn all the buttons off, so callers pass a member.
  for (const int i : group) {
    if (i == item) SwitchOn(d, -1, i);
    else SwitchOff(d, -1, i);
  }
}

template <std::size_t N>
int Chosen(plat::DialogPtr d, const int (&group)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (IsOn(d, group[i])) return static_cast<int>(i);
  // With no button on, the first entry of the group is the answer.
  return 0;
}

template <std::size_t N>
bool InGroup(const int (&group)[N], int item) {
  for (const int i : group)
    if (i == item) return true;
  return false;
}

std::string Text(plat::DialogPtr d, int item) {
  std::string s = plat::GetDialogItemText(d, item);
  const std::size_t a = s.find_first_not_of(" \t");
  // A field holding only blanks reads as empty, which for the last row and the remark column means
  // that it is not used.
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

void SetText(plat::DialogPtr d, int item, const char* text) { plat::SetDialogItemText(d, item, text); }

// A refusal: its alert, and the field selected for the user to mend.
bool Refuse(plat::DialogPtr d, int item, const char* text) {
  Alert1(text);
  plat::SelectDialogItemText(d, item, 0, 32767);
  // The result is constant so that a check can alert and fail in one return statement.
  return false;
}

// The column letter of a field: 0 for A ... 25 for Z; -1 when it is not one letter.
int ColumnOf(const std::string& s) { return s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z' ? s[0] - 'A' : -1; }

// A positive decimal integer, or -1.
long PositiveNumber(const std::string& s) {
  // Nine digits at most keep the value within a 32-bit long. Signs, blanks and points are refused
  // too: “12” gives 12, while “+5”, “2.5” and an empty text give -1.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
  const long n = std::strtol(s.c_str(), nullptr, 10);
  return n > 0 ? n : -1;
}

// The options the dialog gave.
struct TableOptions {
  // The defaults equal what ResetGrammarFromTableDialog puts in the dialog. ReadOptions sets each
  // field before it succeeds; after a refusal some may be set already, and the next OK reads them
  // all again.
  int left = 0, right = 1, remarks = -1;   // columns, 0 = A; -1 no remarks
  long firstRow = 2, lastRow = 0;          // lastRow 0: to the end
  int leftFormat = kAsciiCells, rightFormat = kAsciiCells;
  char leftPrefix = 'a', rightPrefix = 'b';
  int leftSkip = 1, rightSkip = 1;
  int type = 5;                            // index into kTypeNames
  int arrow = 0;                           // index into kArrowNames
  int inAlphabet = 1;
};

// One side's prefix field: OK with the prefix (0 for none), else false after the alert.
bool CheckPrefix(plat::DialogPtr d, int item, int format, char* prefix) {
  std::string s = Text(d, item);
  if (s.size() > 1) return Refuse(d, item, "Prefix must be single character");
  if (format == kNumericCells) {
    // An empty prefix is completed with # in the dialog as well, so the user sees what will be
    // used.
    if (s.empty()) {
      s = "#";
      SetText(d, item, "#");
    }
    if (s != "#") return Refuse(d, item, "Prefix of terminal symbols must be '#' when their format is 'numeric'");
  } else if (format == kTextCells) {
    // Words of a text cell are terminals as they stand; the prefix is stored as a null character.
    if (!s.empty()) return Refuse(d, item, "No prefix is needed when format is 'text'");
  } else if (s.size() != 1 || s[0] < 'a' || s[0] > 'z') {
    // The letter begins the name of each ASCII terminal, as in a67 for the character C, so it
    // can't be left out.
    return Refuse(d, item, "Prefix must be single character in range a..z");
  }
  *prefix = s.empty() ? '\0' : s[0];
  return true;
}

// The options of the dialog, checked in the order the user reads them: true, or
// false after the alert of the first one refused.
bool ReadOptions(plat::DialogPtr d, TableOptions* o) {
  constexpr const char* kColumn = "Column must be single character in range A..Z";
  o->left = ColumnOf(Text(d, kLeftColumn));
  if (o->left < 0) return Refuse(d, kLeftColumn, kColumn);
  o->right = ColumnOf(Text(d, kRightColumn));
  if (o->right < 0) return Refuse(d, kRightColumn, kColumn);
  const std::string remarks = Text(d, kRemarkColumn);
  o->remarks = -1;
  if (!remarks.empty()) {
    o->remarks = ColumnOf(remarks);
    if (o->remarks < 0) return Refuse(d, kRemarkColumn, kColumn);
    // A row's remark is printed after its rule, so its column must be neither of the two that make
    // up the rule.
    if (o->remarks == o->left || o->remarks == o->right)
      return Refuse(d, kRemarkColumn, "This column can't be for comments as it is already used for data");
  }
  if (o->left == o->right)
    return Refuse(d, kRightColumn, "Left-argument and right-argument columns can't be identical");
  o->firstRow = PositiveNumber(Text(d, kFirstRow));
  if (o->firstRow < 0) return Refuse(d, kFirstRow, "First row must be a positive integer");
  const std::string last = Text(d, kLastRow);
  o->lastRow = 0;
  if (!last.empty()) {
    o->lastRow = PositiveNumber(last);
    if (o->lastRow < 0)
      return Refuse(d, kLastRow, "Last row must be a positive integer - leave blank to read the table up to the end");
    if (o->lastRow < o->firstRow) return Refuse(d, kLastRow, "Last row can't be less than first row");
  }
  // The formats are read before the prefixes because CheckPrefix judges a prefix by the format of
  // its side.
  o->leftFormat = Chosen(d, kLeftFormats);
  o->rightFormat = Chosen(d, kRightFormats);
  if (!CheckPrefix(d, kLeftPrefix, o->leftFormat, &o->leftPrefix)) return false;
  if (!CheckPrefix(d, kRightPrefix, o->rightFormat, &o->rightPrefix)) return false;
  o->leftSkip = IsOn(d, kLeftSkip) ? 1 : 0;
  o->rightSkip = IsOn(d, kRightSkip) ? 1 : 0;
  o->type = Chosen(d, kTypeItems);
  o->arrow = Chosen(d, kArrowItems);
  o->inAlphabet = IsOn(d, kIntoAlphabet) ? 1 : 0;
  return true;
}

// The table file, read line by line from a position.
struct TableFile {
  int16_t refnum = -1;
  // ReadLineText moves this on with each line; setting it to 0 starts the file again.
  int32_t pos = 0;
  // The next line: OK or STOP (the last line) with it, else what ReadOne gave.
  ReturnCode Next(std::string* line) { return ReadLineText(NO, NO, refnum, NO, LineForm::Complete, line, &pos); }
};

// Tabs count as blank, so a row made up of empty cells is a blank line too.
bool IsBlankLine(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// The next line that is not blank: true with it; false at the end of the file.
bool NextFilledLine(TableFile* f, std::string* line) {
  for (;;) {
    const int r = f->Next(line);
    if (r != OK && r != STOP) return false;
    // Tested before STOP, because the last line comes with STOP and may hold text.
    if (!IsBlankLine(*line)) return true;
    if (r == STOP) return false;
  }
}

// A format radio button chosen: the side's prefix follows it, and both sides may not
// be numeric. False when the choice was refused.
bool ChooseFormat(plat::DialogPtr d, int item) {
  const bool leftSide = InGroup(kLeftFormats, item);
  const int otherNumeric = leftSide ? kRightNumeric : kLeftNumeric;
  // The refusal comes before any button is changed, so the side keeps its former format and
  // prefix.
  if ((item == kLeftNumeric || item == kRightNumeric) && IsOn(d, otherNumeric)) {
    Alert1("Columns can't be both in numeric format...");
    return false;
  }
  const int prefix = leftSide ? kLeftPrefix : kRightPrefix;
  if (leftSide) Choose(d, kLeftFormats, item);
  else Choose(d, kRightFormats, item);
  // The prefixes filled in here are the ones CheckPrefix will demand: empty for text, # for
  // numeric.
  if (item == kLeftText || item == kRightText) SetText(d, prefix, "");
  if (item == kLeftNumeric || item == kRightNumeric) SetText(d, prefix, "#");
  return true;
}

// The dialog until OK (true, with the options) or Cancel (false). The preview shows
// the table's first line, and the next ones on request.
bool AskOptions(TableFile* f, const std::string& firstLine, TableOptions* o) {
  plat::DialogPtr d = plat::GetNewDialog(kGrammarFromTableDialog);
  if (d == nullptr) return false;
  // The fields get their defaults before the window is shown.
  ResetGrammarFromTableDialog(d);
  PreviewLine(firstLine.c_str(), YES);
  plat::ShowWindow(d);
  plat::SelectWindow(d);
  bool changed = false, ok = false;
  for (;;) {
    const int item = plat::ModalDialogItem(d);
    // A negative item, like Cancel, leaves the dialog with ok still false.
    if (item < 0 || item == kCancel) break;
    if (item == kOK) {
      if (ReadOptions(d, o)) {
        ok = true;
        break;
      }
      // After a refused field the dialog stays open with everything the user typed.
      continue;
    }
    if (item == kReset) {
      // Confirmation is asked only when there is something to lose.
      if (!changed || Answer("Reset all fields to default in this dialog", 'N') == YES) {
        ResetGrammarFromTableDialog(d);
        changed = false;
      }
      continue;
    }
    if (item == kNextLine) {
      std::string line;
      // This moves the reading position of the file, which is why the conversion later starts
      // again at 0. At the end of the file the button shows nothing more.
      if (NextFilledLine(f, &line)) PreviewLine(line.c_str(), YES);
      continue;
    }
    if (InGroup(kLeftFormats, item) || InGroup(kRightFormats, item)) {
      if (ChooseFormat(d, item)) changed = true;
      continue;
    }
    if (item == kLeftSkip || item == kRightSkip) {
      // The check box is flipped by hand here. The alert that may follow is only a notice: the new
      // state remains.
      if (plat::Control* c = ControlAt(d, item)) plat::SetControlValue(c, IsOn(d, item) ? 0 : 1);
      const int ascii = item == kLeftSkip ? kLeftASCII : kRightASCII;
      if (!IsOn(d, ascii)) Alert1("This option is only effective in ASCII format");
      changed = true;
      continue;
    }
    if (InGroup(kTypeItems, item)) Choose(d, kTypeItems, item);
    else if (InGroup(kArrowItems, item)) Choose(d, kArrowItems, item);
    else if (item == kIntoAlphabet || item == kNotIntoAlphabet)
      Choose(d, kAlphabetItems, item);
    // Reached by the radio buttons and also by the other items, such as the text fields, so that
    // Reset asks before discarding them.
    if (item > 0) changed = true;
  }
  plat::DisposeWindow(d);
  return ok;
}

// The terminals of an ASCII cell, one per character.
void WriteAsciiCell(const std::string& cell, char prefix, int inalphabet, int skipspaces) {
  // With prefix a and spaces skipped, the cell “C-?1 D” becomes a67, -, ?1 and a68. With spaces
  // kept, the blank adds a32 between the last two.
  const std::size_t n = std::min(cell.size(), kMaxCell);
  for (std::size_t i = 0; i < n; ++i) {
    // The unsigned value keeps codes above 127 positive, so a name has at most three digits after
    // its prefix and fits in the 8 characters below.
    const unsigned char c = static_cast<unsigned char>(cell[i]);
    if (c == '-') {
      Both("- ");
      continue;
    }
    // Only a question mark directly followed by a digit passes through as a pair; elsewhere it is
    // an ordinary character, with code 63. The digit must also lie within the length limit.
    if (c == '?' && i + 1 < n && cell[i + 1] >= '0' && cell[i + 1] <= '9') {
      Both(std::string("?") + cell[i + 1] + " ");
      ++i;
      continue;
    }
    if (c == ' ' && skipspaces) continue;
    char name[8];
    std::snprintf(name, sizeof name, "%c%d", prefix, static_cast<int>(c));
    WriteTerminal(name, inalphabet);
  }
  if (cell.size() > kMaxCell) Both(kTooLong);
}

// The terminals of a text or numeric cell, one per word.
void WriteWordCell(const std::string& cell, int format, int inalphabet) {
  // In a numeric cell a plus sign separates as a blank does, so “12+7” gives #12 and #7; in a text
  // cell it stays part of the word.
  const char* separators = format == kNumericCells ? " \t+" : " \t";
  std::size_t at = 0;
  while (at < cell.size()) {
    at = cell.find_first_not_of(separators, at);
    if (at == std::string::npos) break;
    std::size_t end = cell.find_first_of(separators, at);
    if (end == std::string::npos) end = cell.size();
    std::string word = cell.substr(at, end - at);
    at = end;
    const bool tooLong = word.size() > kMaxCell;
    if (tooLong) word.resize(kMaxCell);
    WriteTerminal((format == kNumericCells ? "#" + word : word).c_str(), inalphabet);
    if (tooLong) {
      // A word over 195 characters is written cut, then marked, and the rest of the cell is
      // dropped. In an ASCII cell the limit applies to the cell as a whole.
      Both(kTooLong);
      break;
    }
  }
}

// The remark of a row: its cell, white space made blanks, at most 254 characters.
std::string Remark(const std::string& cell) {
  std::string s = cell.substr(0, kMaxRemark);
  for (char& c : s)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return s;
}

// The end of the conversion, whatever its result: the windows brought forward, the
// incomplete rows told, the file closed.
ReturnCode EndConversion(ReturnCode result, TableFile* f, const char* name, bool alphabetWritten, int incomplete) {
  // Balances the increment in MakeGrammarFromTable, so this must be called exactly once for each
  // opened table.
  --LoadOn;
  if (result != OK) {
    const int32_t end = GetTextLength(wGrammar);
    SetSelect(end, end, TEH[wGrammar]);
    PrintBehind(wGrammar, "\r\r<< Reading grammar from table aborted >>");
  }
  if (alphabetWritten) {
    ShowWindowInFront(wAlphabet);
    ShowSelect(1, wAlphabet);
  }
  ShowWindowInFront(wGrammar);
  ShowSelect(1, wGrammar);
  if (incomplete > 0) Alert1("Incomplete lines (no left argument) were ignored. See empty rules in grammar");
  // A failed close turns even a complete conversion into 0, and the caller then skips the
  // determinism check.
  if (CloseTextFile(&f->refnum, name) != 1) result = 0;
  Dirty[wScrap] = 0;
  return result;
}

// The user's poll of a row: 0 go on, else the code that ends the conversion.
ReturnCode PollRow() {
  // Answer 1 asks for a pause: the conversion waits, and a resume becomes 0 so that the row is
  // processed. Other codes go back unchanged, and a nonzero one ends the conversion.
  int r = MyButton(1);
  if (r == 1) {
    r = WaitForResume(true);
    return r == RESUME ? 0 : r;
  }
  return r;
}

}  // namespace

// Columns count from 0: in “x\ty\tz” column 1 is “y” and column 2, with no tab after it, runs to
// the end as “z”. Column 3 gives an empty text, so a missing column and an empty cell look alike
// to the callers.
std::string TableCell(const char* line, int column) {
  if (line == nullptr || column < 0) return "";
  const char* p = line;
  for (int c = 0; c < column; ++c) {
    p = std::strchr(p, '\t');
    if (p == nullptr) return "";
    ++p;
  }
  const char* end = std::strchr(p, '\t');
  return end != nullptr ? std::string(p, static_cast<std::size_t>(end - p)) : std::string(p);
}

ReturnCode ResetGrammarFromTableDialog(plat::DialogPtr d) {
  if (d == nullptr) return 1;
  SetText(d, kLeftColumn, "A");
  SetText(d, kRightColumn, "B");
  SetText(d, kFirstRow, "2");
  SetText(d, kLastRow, "");
  SetText(d, kLeftPrefix, "a");
  SetText(d, kRightPrefix, "b");
  Choose(d, kLeftFormats, kLeftASCII);
  Choose(d, kRightFormats, kRightASCII);
  SwitchOn(d, -1, kLeftSkip);
  SwitchOn(d, -1, kRightSkip);
  Choose(d, kTypeItems, kPOSLONG);
  Choose(d, kArrowItems, kArrowBoth);
  Choose(d, kAlphabetItems, kIntoAlphabet);
  // The result is 1 with or without a dialog.
  return 1;
}

ReturnCode PreviewLine(const char* line, int letters) {
  if (line == nullptr || line[0] == '\0' || TEH[wNotice] == nullptr) return 0;
  ShowWindowInFront(wNotice);
  const int32_t end = GetTextLength(wNotice);
  SetSelect(end, end, TEH[wNotice]);
  const char* p = line;
  for (int column = 0;; ++column) {
    const char* tab = std::strchr(p, '\t');
    char head[24];
    // Letters stop at the 26th column, and later ones show [?]. Without letters the columns are
    // numbered from 1.
    if (letters) std::snprintf(head, sizeof head, "[%c] ", column < 26 ? 'A' + column : '?');
    else std::snprintf(head, sizeof head, "[%d] ", column + 1);
    // Blue applies to the column mark alone; the text is set back to black before the cell is
    // printed.
    Reformat(wNotice, -1, -1, -1, TextColor(Blue), NO, YES);
    PrintBehind(wNotice, head);
    Reformat(wNotice, -1, -1, -1, TextColor(Black), NO, YES);
    const std::string cell = tab != nullptr ? std::string(p, static_cast<std::size_t>(tab - p)) : std::string(p);
    PrintBehindln(wNotice, cell.c_str());
    // The loop ends after the piece that no tab follows: “x\t\ty” shows columns A, B and C with B
    // empty, and a trailing tab gives one more empty column.
    if (tab == nullptr) break;
    p = tab + 1;
  }
  PrintBehindln(wNotice, "------------------------");
  // The preview is not to count as a change in the Notice window.
  Dirty[wNotice] = 0;
  ShowSelect(1, wNotice);
  return 1;
}

int WriteTerminal(const char* text, int inalphabet) {
  if (text == nullptr || text[0] == '\0') return 0;
  // The first character alone decides whether the text can be an alphabet name. When it can't, or
  // the user wants no alphabet entries, the terminal is quoted instead: a67 becomes 'a67'.
  const bool named = inalphabet && OkVokChar(text[0]);
  if (named) {
    // A name is added once, however often the table uses it, while the grammar receives it each
    // time.
    if (!InAlphabet(text)) {
      const int32_t end = GetTextLength(wAlphabet);
      SetSelect(end, end, TEH[wAlphabet]);
      PrintBehindln(wAlphabet, text);
    }
    Both(std::string(text) + " ");
  } else {
    // A name the alphabet does not hold is a terminal of the grammar's own.
    Both("'" + std::string(text) + "' ");
  }
  return 1;
}

int GetArgumentInTableLine(const char* line, int column, char prefix, int format, int inalphabet, int skipspaces) {
  const std::string cell = TableCell(line, column);
  // Returns 0 with nothing written, which is how the caller recognises a row without a left side.
  if (IsBlankLine(cell)) return 0;
  if (format == kAsciiCells) WriteAsciiCell(cell, prefix, inalphabet, skipspaces);
  else WriteWordCell(cell, format, inalphabet);
  return 1;
}

int OpenTextFile(const char* prompt, FileNameBuffer& name, plat::FSSpec* spec, int16_t* refnum) {
  ShowMessage(1, wMessage, prompt);
  name[0] = '\0';
  // Without a chosen file the answer is 0, with no error told.
  if (OldFile(-1, 0, name, spec) != 1) return 0;
  const int err = MyOpen(spec, plat::fsRdPerm, refnum);
  // From here the open file belongs to the caller, who gives it back through CloseTextFile.
  if (err == 0) return 1;
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "Error opening %s", name);
  ShowMessage(1, wMessage, text);
  TellError(100, err);
  TellFileFailure("Can't open", plat::SpecPath(*spec), err);
  return 0;
}

int CloseTextFile(int16_t* refnum, const char* name) {
  // CloseMe reports success as 0, while this function and OpenTextFile report it as 1.
  if (CloseMe(refnum) == 0) return 1;
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "Unknown error closing ‘%s’ table file…"_mr, name);
  Alert1(text);
  TellFailure(text);
  return 0;
}

ReturnCode MakeGrammarFromTable(int append) {
  // Scrap must be free first, as it receives the second copy of the rules; if it is not cleared,
  // no file is asked for.
  if (ClearWindow(0, wScrap) != 1) return ABORT;
  FileNameBuffer name;
  plat::FSSpec spec;
  TableFile f;
  if (OpenTextFile("Open table in tabulated text format...", name, &spec, &f.refnum) != 1) return 0;
  // Everything is written at the ends of the Trace and Grammar windows.
  int32_t end = GetTextLength(wTrace);
  SetSelect(end, end, TEH[wTrace]);
  PrintBehind(wTrace, "\r");
  end = GetTextLength(wGrammar);
  SetSelect(end, end, TEH[wGrammar]);
  // From this point on, returns must pass through EndConversion, or LoadOn stays raised and the
  // file open.
  ++LoadOn;
  bool alphabetWritten = false;
  int incomplete = 0;

  std::string first;
  // This line feeds the preview and shows at the same time that the file has something to read.
  if (!NextFilledLine(&f, &first)) {
    Alert1("This file is empty or unreadable");
    TellFailure((std::string("This file is empty or unreadable: ") + name).c_str());
    return EndConversion(ABORT, &f, name, alphabetWritten, incomplete);
  }
  TableOptions o;
  if (!AskOptions(&f, first, &o)) return EndConversion(ABORT, &f, name, alphabetWritten, incomplete);

  // The Scrap copy keeps the bracketed row numbers of the table, which the determinism check at
  // the end sends the user to.
  PrintBehind(wScrap, "Grammar with original line numbers (before compiling):\r\r");
  if (o.inAlphabet) {
    if (!IsEmpty(wAlphabet)) {
      const int clear = Answer("Clear existing alphabet", 'N');
      // ABORT gives up the conversion, while a no keeps the present names and adds new ones after
      // them.
      if (clear == ABORT) return EndConversion(ABORT, &f, name, alphabetWritten, incomplete);
      if (clear == YES) {
        if (ClearWindow(0, wAlphabet) != 1) return EndConversion(0, &f, name, alphabetWritten, incomplete);
        RemoveFirstLine(wData, FilePrefix[wAlphabet]);
        RemoveFirstLine(wGrammar, FilePrefix[wAlphabet]);
        ForgetFileName(wAlphabet);
      }
      const int32_t aend = GetTextLength(wAlphabet);
      SetSelect(aend, aend, TEH[wAlphabet]);
      PrintBehind(wAlphabet, "\r");
      UpdateDirty(1, wAlphabet);
    }
    alphabetWritten = true;
  }
  // The end is measured again, because clearing the alphabet may have taken a line out of the
  // Grammar window.
  end = GetTextLength(wGrammar);
  SetSelect(end, end, TEH[wGrammar]);
  if (append) PrintBehind(wGrammar, "\r-------------\r");
  char date[kDateSize];
  Date(date);
  char head[kMessageSize + kDateSize];
  std::snprintf(head, sizeof head, "// Created from file ‘%s’ - %s\r"_mr, name, date);
  PrintBehind(wGrammar, head);
  // The name of the grammar type stands on a line of its own, ahead of the rules.
  PrintBehindln(wGrammar, kTypeNames[o.type]);

  // Every line is a row, empty ones too.
  f.pos = 0;
  int rules = 0;
  ReturnCode result = OK;
  // Rows are counted from 1 and include the blank ones, so the number in brackets is the line's
  // place in the table.
  for (long row = 1;; ++row) {
    if (const int stop = PollRow(); stop != 0) {
      result = stop;
      break;
    }
    std::string line;
    const int r = f.Next(&line);
    // The end of the file or a failed read leaves the loop with result still OK; only ABORT is
    // passed on as a failure.
    if (r != OK && r != STOP) {
      if (r == ABORT) result = ABORT;
      break;
    }
    if (o.lastRow > 0 && row >= o.lastRow) break;
    if (row >= o.firstRow && !IsBlankLine(line)) {
      char number[24];
      std::snprintf(number, sizeof number, "[%ld] ", row);
      Both(number);
      const char* text = line.c_str();
      // With the default options, row 2 holding “C”, a tab and “DE” is written as [2] a67 --> b68
      // b69, each letter by its character code.
      if (GetArgumentInTableLine(text, o.left, o.leftPrefix, o.leftFormat, o.inAlphabet, o.leftSkip) == 0) {
        // The number stays behind on a line without a rule, and these are the empty rules that the
        // closing alert mentions.
        Both("\r");
        ++incomplete;
      } else {
        Both(std::string(" ") + kArrowNames[o.arrow] + " ");
        // The result is not looked at: a row with an empty right cell still makes a rule, with
        // nothing after the arrow.
        GetArgumentInTableLine(text, o.right, o.rightPrefix, o.rightFormat, o.inAlphabet, o.rightSkip);
        if (o.remarks >= 0) {
          const std::string remark = TableCell(text, o.remarks);
          if (!IsBlankLine(remark)) Both(" [" + Remark(remark) + "]");
        }
        Both("\r");
        ++rules;
      }
    }
    // Tested at the bottom because the last line arrives together with STOP and has to be written
    // first.
    if (r == STOP) break;
  }
  result = EndConversion(result, &f, name, alphabetWritten, incomplete);
  // Without rules there is nothing to check, so the question is not asked.
  if (result != OK || rules == 0) return result;
  if (Answer("Check determinism", 'Y') != YES) return OK;
  // CheckDeterminism works on the compiled grammar in Gram, so the compilation has to succeed
  // first.
  if (CompileCheck() != OK) return 0;
  if (CheckDeterminism(&Gram) == 0) {
    ShowWindowInFront(wScrap);
    Alert1("Check original line numbers in ‘Scrap’ window"_mr);
  }
  return OK;
}
