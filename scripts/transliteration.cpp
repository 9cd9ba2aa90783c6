/*
 * Rewrites a tab-separated text file record by record, passing chosen fields through the
 * derivation of a grammar. A dialog fills a table whose entries name a source field, a range of
 * subgrammars and a target field; unmodified copies normally fill the gaps between targets. For
 * each record the loop takes the entries by target number, codes a field's characters as
 * terminals, derives, and decodes the result into characters. Gram must hold the compiled grammar
 * beforehand, since the dialog's ranges and the terminals' prefix are read from it. The output
 * file is created only once the table is complete.
 */
#include "scripts/transliteration.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/document_lines.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/terminals.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/grammar_from_table.h"

namespace {

enum TransliterationItem : int {
  kOK = 1,
  kCancel = 2,
  kNextRecord = 3,
  kHelpButton = 59,
};
// The rows lie four items apart: row 0 uses items 6, 7, 9 and 61, row 1 uses 10, 11, 13 and 62.
// The targets are numbered in a run of their own.
constexpr int SourceItem(int row) { return 6 + 4 * row; }
constexpr int FirstItem(int row) { return 7 + 4 * row; }
constexpr int LastItem(int row) { return 9 + 4 * row; }
constexpr int TargetItem(int row) { return 61 + row; }

constexpr int32_t kSilence = 1;        // the terminal "-"
constexpr int kArrowLeft = 2;          // "<--" in Arrow
constexpr std::size_t kMaxNewName = 26;

// The input file, read line by line from a position.
struct InputFile {
  int16_t refnum = -1;
  // Next reads from here and moves it on, so setting it to 0 rereads the file from its first line.
  int32_t pos = 0;
  ReturnCode Next(std::string* line) { return ReadLineText(NO, NO, refnum, NO, LineForm::Complete, line, &pos); }
};

// The output's line end and character set, after the source's first line end.
struct OutputForm {
  std::string eol = "\r";
  bool utf8 = false;
};

// Goes by the first line end within the first 4096 bytes: LF or CR LF gives UTF-8 output with that
// same end. A lone CR, no line end there, or a file that can't be opened leaves the default, CR
// and no conversion. The file is opened under a reference of its own, apart from the one the
// records are read through.
OutputForm FormOf(const plat::FSSpec& spec) {
  OutputForm form;
  int16_t refnum = -1;
  plat::FSSpec s = spec;
  if (MyOpen(&s, plat::fsRdPerm, &refnum) != 0) return form;
  char block[4096];
  int32_t count = sizeof block;
  plat::FSRead(refnum, &count, block);
  CloseMe(&refnum);
  for (int32_t i = 0; i < count; ++i) {
    if (block[i] == '\n') {
      form = OutputForm{"\n", true};
      break;
    }
    if (block[i] == '\r') {
      if (i + 1 < count && block[i + 1] == '\n') form = OutputForm{"\r\n", true};
      break;
    }
  }
  return form;
}

// Field n (1 = first) of a tab-separated line; "" when it has fewer.
std::string FieldOf(const std::string& line, int32_t n) { return n >= 1 ? TableCell(line.c_str(), n - 1) : ""; }

int32_t TabsIn(const std::string& line) { return static_cast<int32_t>(std::count(line.begin(), line.end(), '\t')); }

// The prefix letter of the grammar's terminals: the first character of the first
// terminal of a left argument of subgrammar igram (rules "<--" aside); 0 when none.
char PrefixOf(int32_t igram) {
  if (Gram.p_subgram == nullptr || igram < 1 || igram > Gram.number_gram || igram >= HandleCount(Gram.p_subgram))
    return 0;
  const SubgramRec& sub = (*Gram.p_subgram)[igram];
  for (int32_t j = 1; j <= sub.number_rule && sub.p_rule != nullptr && j < HandleCount(sub.p_rule); ++j) {
    const RuleRec& rule = (*sub.p_rule)[j];
    if (rule.operator_ == kArrowLeft || rule.p_leftarg == nullptr) continue;
    const int32_t words = HandleCount(rule.p_leftarg);
    // A work string is made of pairs, type then value, closed by kEndMark, so the walk goes by
    // twos and stops unless a whole pair remains.
    for (int32_t i = 0; i + 1 < words && (*rule.p_leftarg)[i] != kEndMark; i += 2) {
      if ((*rule.p_leftarg)[i] != T3) continue;
      const int32_t t = (*rule.p_leftarg)[i + 1];
      // Indexes below 2 take in the silence (1), whose name would give '-' as the prefix; those
      // from Jvok up lie outside the alphabet.
      if (t < 2 || t >= Jvok || p_Vok == nullptr || (*p_Vok)[t] == nullptr) continue;
      return (*(*p_Vok)[t])[0];
    }
  }
  return 0;
}

// The terminal of a character, made when the alphabet lacks it: its index, or ABORT.
int32_t TerminalOf(char prefix, unsigned char c) {
  // Prefix 'c' and the character 'A' give "c65", the form that Decode reads back. One letter, at
  // most three digits and the end mark take 5 of the 8 bytes.
  char name[8];
  std::snprintf(name, sizeof name, "%c%d", prefix, static_cast<int>(c));
  CStringHandle h = nullptr;
  if (MystrcpyStringToHandle(&h, name) != OK) return ABORT;
  const int32_t t = CreateVok(1, 0, h, 0, 0, 0);
  MyDisposeHandle(&h);
  return t;
}

// The field's text as a work string: a silence first unless the text begins with a
// space, a silence for every space and at the end.
ReturnCode CodeField(const std::string& text, char prefix, TokenArray* buffer) {
  // With prefix 'c', "a b" becomes silence, c97, silence, c98, silence. A space at either end of
  // the text already supplies the silence there, and an empty text gives two silences. The tokens
  // are collected before the buffer is made, so its size is known and a terminal that fails leaves
  // no buffer half filled.
  std::vector<int32_t> tokens;
  if (text.empty() || text[0] != ' ') tokens.push_back(kSilence);
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      tokens.push_back(kSilence);
      continue;
    }
    // Character 11 gets a silence in front and is still coded as a terminal of its own.
    if (c == 11) tokens.push_back(kSilence);
    const int32_t t = TerminalOf(prefix, c);
    if (t < 0) return ABORT;
    tokens.push_back(t);
  }
  if (tokens.empty() || tokens.back() != kSilence || text.empty() || text.back() != ' ') tokens.push_back(kSilence);
  if (CreateBuffer(buffer) != OK) return ABORT;
  // Two words for each token and two end marks: five tokens take 12 words.
  const int32_t words = static_cast<int32_t>(tokens.size()) * 2 + 2;
  if (CheckBuffer(words, &BufferSize, buffer) != OK) return ABORT;
  int32_t at = 0;
  for (const int32_t t : tokens) {
    (**buffer)[at++] = T3;
    (**buffer)[at++] = t;
  }
  (**buffer)[at] = (**buffer)[at + 1] = kEndMark;
  return OK;
}

// The characters of a derived work string: leading silences dropped, the others
// spaces, each terminal the character of the number after its first letter. A
// terminal that names no character ends the text there.
std::string Decode(TokenArray buffer) {
  std::string text;
  bool started = false;
  const int32_t words = HandleCount(buffer);
  for (int32_t i = 0; i + 1 < words && (*buffer)[i] != kEndMark; i += 2) {
    if ((*buffer)[i] != T3) continue;
    const int32_t t = (*buffer)[i + 1];
    if (t == kSilence) {
      // The silences that CodeField puts around the text don't come back as spaces: leading ones
      // are dropped here and trailing ones trimmed below. Spaces that the field itself had at its
      // ends go with them.
      if (started) text += ' ';
      continue;
    }
    if (t < 0 || t >= Jvok || p_Vok == nullptr || (*p_Vok)[t] == nullptr) break;
    int32_t pos = 1;
    const int32_t code = GetInteger(YES, *(*p_Vok)[t], &pos);
    if (code == Infpos) break;
    // Brings the number into 0 to 255 whatever its sign: 300 gives 44 and -1 gives 255, where a
    // single % would leave -1.
    text += static_cast<char>(((code % 256) + 256) % 256);
    started = true;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A write into the output: OK, or ABORT after the message.
ReturnCode Write(int16_t refnum, const std::string& bytes) {
  int32_t count = static_cast<int32_t>(bytes.size());
  const int err = plat::FSWrite(refnum, &count, bytes.data());
  if (err == 0) return OK;
  if (err == plat::dskFulErr) Alert1("No more space on this disk... Task aborted");
  else TellError(101, err);
  return ABORT;
}

// The user's poll before an output field: 0 to go on, else the code that ends the record.
ReturnCode PollField() {
  const int r = MyButton(0);
  if (r == 0) return 0;
  if (r == 1) {
    const int compiled = CompiledGr;
    // The flag is cleared so that, after the pause, it tells only of changes made during it. Such
    // a change ends the task, as the grammar must be recompiled; without one the earlier flag is
    // put back, so that edits made before the pause still count as unsaved.
    const int alphabet = Dirty[wAlphabet];
    Dirty[wAlphabet] = 0;
    Interrupted = 1;
    const int resumed = WaitForResume();
    if (resumed == QUIT) return QUIT;
    if (Dirty[wAlphabet]) {
      Alert1("Alphabet changed. Must recompile…"_mr);
      return ABORT;
    }
    Dirty[wAlphabet] = alphabet;
    if (resumed == STOP) return ABORT;
    // A grammar that was compiled before the pause must pass the check again before the next field
    // is derived.
    if (compiled && CompileCheck() != OK) return ABORT;
    return 0;
  }
  return r == QUIT ? QUIT : ABORT;
}

// The dialog's state, read back on OK.
struct FieldDialog {
  plat::DialogPtr d = nullptr;
  int32_t fields = 1;      // fields of the records seen
  // Closes the dialog however AskFields returns, cancel and abort included.
  ~FieldDialog() {
    if (d != nullptr) plat::DisposeWindow(d);
  }
  std::string Text(int item) const {
    std::string s = plat::GetDialogItemText(d, item);
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
  }
  // The field's number: false when it is empty; *n is -1 when it is no number.
  bool Number(int item, int32_t* n) const {
    const std::string s = Text(item);
    *n = -1;
    if (s.empty()) return false;
    // Nine characters at most keep the value within 32 bits. Text such as "abc" leaves -1 yet
    // returns true, so that the callers' range checks refuse it instead of taking the item for a
    // blank one.
    if (s.find_first_not_of("-0123456789") == std::string::npos && s.size() <= 9) *n = std::atoi(s.c_str());
    return true;
  }
  bool Refuse(int item, const char* text) const {
    Alert1(text);
    plat::SelectDialogItemText(d, item, 0, 32767);
    return false;
  }
};

// The rows of the dialog checked and stored in the table: true; false after the
// alert of a refusal. *count is the highest output field.
bool ReadRows(const FieldDialog& dlg, FieldEntry* table, int32_t* count) {
  const int32_t grams = Gram.number_gram;
  char text[kMessageSize];
  *count = 0;
  // Each item of a row leans on the ones before it: a first subgrammar needs a source, a last one
  // needs a first and can't be below it, and a target is required once source and first are given.
  // A source and a target alone make a plain copy; a target alone makes an empty field.
  for (int row = 0; row < kTransliteratedRows; ++row) {
    FieldEntry& e = table[row];
    int32_t n = -1;
    if (dlg.Number(SourceItem(row), &n)) {
      if (n < 1 || n > dlg.fields) {
        std::snprintf(text, sizeof text, "Field range seems to be 1 to %ld. Try to display next record, it might increase…"_mr,
                      static_cast<long>(dlg.fields));
        return dlg.Refuse(SourceItem(row), text);
      }
      e.source = n;
    }
    // A subgrammar's number, refused outside the grammar's.
    auto outside = [&](int item) {
      if (n >= 1 && n <= grams) return false;
      std::snprintf(text, sizeof text, "Subgrammar range is 1 to %ld", static_cast<long>(grams));
      dlg.Refuse(item, text);
      return true;
    };
    if (dlg.Number(FirstItem(row), &n)) {
      if (outside(FirstItem(row))) return false;
      if (e.source < 0) return dlg.Refuse(SourceItem(row), "Field hasn't been specified");
      e.first = n;
    }
    if (dlg.Number(LastItem(row), &n)) {
      if (outside(LastItem(row))) return false;
      if (e.first < 0) return dlg.Refuse(FirstItem(row), "First subgrammar hasn't been specified");
      if (n < e.first)
        return dlg.Refuse(LastItem(row), "Index of last subgrammar must be greater than that of first subgrammar");
      e.last = n;
    } else if (e.first > 0) {
      // No last subgrammar: the derivation goes through the first one alone.
      e.last = e.first;
    }
    if (dlg.Number(TargetItem(row), &n)) {
      if (n < 1) return dlg.Refuse(TargetItem(row), "Field number must be positive");
      // A second row with the same target would have no effect, because TransliterateRecord takes
      // the first entry that matches.
      for (int earlier = 0; earlier < row; ++earlier) {
        if (table[earlier].target != n) continue;
        std::snprintf(text, sizeof text, "Field %ld is already used", static_cast<long>(n));
        return dlg.Refuse(TargetItem(row), text);
      }
      e.target = n;
      *count = std::max(*count, n);
    } else if (e.source > 0 && e.first > 0) {
      std::snprintf(text, sizeof text, "Which field will receive modified field #%ld?", static_cast<long>(e.source));
      return dlg.Refuse(TargetItem(row), text);
    }
    // A row that says nothing of its output writes nothing.
    if (e.target < 0) e = FieldEntry{};
  }
  return true;
}

// The unchanged copies of the fields that no row targets, after the rows: true; false
// when they would not fit and the user chose to write the modified fields only.
enum class Copies { Done, OnlyModified, Abort };
// Done means that the table is complete, OnlyModified that the user gives up the copies, Abort
// that the task ends. Copies stop at count, the highest target: when a single row targets field 3,
// fields 1 and 2 are copied and a source field 4 is not written.
Copies AddCopies(FieldEntry* table, int32_t count) {
  int next = kTransliteratedRows;
  for (int32_t field = 1; field <= count; ++field) {
    bool targeted = false;
    for (int i = 0; i < kTransliteratedRows; ++i) targeted = targeted || table[i].target == field;
    if (targeted) continue;
    if (next >= kFieldEntries) {
      char question[kMessageSize];
      std::snprintf(question, sizeof question, "Number of saved fields will exceed %ld. Save only modified fields",
                    static_cast<long>(kFieldEntries));
      int r = Answer(question, 'Y');
      if (r == NO) r = Answer("No space to save more fields. Save only modified fields (otherwise task will abort)", 'Y');
      return r == YES ? Copies::OnlyModified : Copies::Abort;
    }
    table[next++] = FieldEntry{field, field, -1, -1};
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Field #%ld will be copied (unmodified) to new file\r", static_cast<long>(field));
    Print(wTrace, line);
  }
  return Copies::Done;
}

// The dialog, until OK with a table (true) or Cancel (false).
bool AskFields(InputFile* in, const std::string& firstLine, FieldEntry* table, int32_t* count) {
  FieldDialog dlg;
  dlg.d = plat::GetNewDialog(kTransliterationDialog);
  if (dlg.d == nullptr) return false;
  dlg.fields = TabsIn(firstLine) + 1;
  char grams[16];
  std::snprintf(grams, sizeof grams, "%ld", static_cast<long>(Gram.number_gram));
  // By default field 1 goes through the whole grammar, from subgrammar 1 to the last, and back
  // into field 1.
  plat::SetDialogItemText(dlg.d, SourceItem(0), "1");
  plat::SetDialogItemText(dlg.d, FirstItem(0), "1");
  plat::SetDialogItemText(dlg.d, LastItem(0), grams);
  plat::SetDialogItemText(dlg.d, TargetItem(0), "1");
  PreviewLine(firstLine.c_str(), NO);
  plat::ShowWindow(dlg.d);
  plat::SelectWindow(dlg.d);
  bool onlyModified = false;
  for (;;) {
    // Cleared at each turn, because a refused row or an unfinished set of copies leaves entries
    // from the last attempt that a blank row would otherwise keep.
    for (int i = 0; i < kFieldEntries; ++i) table[i] = FieldEntry{};
    const int item = plat::ModalDialogItem(dlg.d);
    if (item < 0 || item == kCancel) return false;
    if (item == kNextRecord) {
      std::string line;
      for (;;) {
        const int r = in->Next(&line);
        if (r != OK && r != STOP) break;
        if (!line.empty()) {
          dlg.fields = std::max(dlg.fields, TabsIn(line) + 1);
          PreviewLine(line.c_str(), NO);
          break;
        }
        if (r == STOP) break;
      }
      continue;
    }
    if (item == kHelpButton) {
      char selector[] = "Transliterate text file...";
      DisplayHelp(selector);
      continue;
    }
    if (item != kOK || !ReadRows(dlg, table, count)) continue;
    if (onlyModified) return true;
    const Copies c = AddCopies(table, *count);
    if (c == Copies::Abort) return false;
    if (c == Copies::Done) return true;
    // Only the modified fields: the dialog again, with no copies this time.
    onlyModified = true;
  }
}

}  // namespace

// Codes the text with the prefix found in subgrammar first, derives it through subgrammars first
// to last and decodes the outcome. *text changes only when Compute gives OK; with any other code
// it keeps the source text, and that code is returned.
ReturnCode ComputeField(std::string* text, int32_t first, int32_t last) {
  const char prefix = PrefixOf(first);
  if (prefix == 0) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "\rNo valid rule in first subgrammar (%ld). Can't use this grammar...",
                  static_cast<long>(first));
    Print(wTrace, line);
    return ABORT;
  }
  TokenArray buffer = nullptr;
  if (CodeField(*text, prefix, &buffer) != OK) {
    MyDisposeHandle(&buffer);
    return ABORT;
  }
  int32_t length = LengthOf(&buffer);
  int replay = 0;
  const int r = Compute(&buffer, first, last, &length, &replay);
  if (r == OK) *text = Decode(buffer);
  MyDisposeHandle(&buffer);
  return r;
}

ReturnCode TransliterateRecord(const std::string& line, const FieldEntry* table, int32_t count, std::string* out,
                               int32_t* incomplete) {
  int result = OK;
  for (int32_t field = 1; field <= count; ++field) {
    // Polled before each field, so a stop leaves in *out the fields already finished.
    if (const int stop = PollField(); stop != 0) return stop;
    const FieldEntry* e = nullptr;
    for (int i = 0; i < kFieldEntries && e == nullptr; ++i)
      if (table[i].target == field) e = &table[i];
    // A field without an entry is left out together with its tab: targets 1 and 3 alone come out
    // as two adjacent columns.
    if (e == nullptr) continue;
    std::string text = FieldOf(line, e->source);
    result = OK;
    if (e->first > 0) {
      result = ComputeField(&text, e->first, e->last);
      if (result == ABORT) return ABORT;
      // A result of 0 doesn't end the record: the field goes out with its source text and is
      // counted, which changes the closing message.
      if (result == 0) ++*incomplete;
    }
    *out += text;
    if (field < count) *out += '\t';
  }
  return result;
}

ReturnCode TransliterateFile() {
  Interrupted = 0;
  FileNameBuffer name;
  plat::FSSpec source;
  InputFile in;
  if (OpenTextFile("Open text file or table in tabulated text format...", name, &source, &in.refnum) != 1) return 0;
  auto closeInput = [&]() { return CloseTextFile(&in.refnum, name); };
  std::string first;
  for (;;) {
    const int r = in.Next(&first);
    // STOP can still bring text, that of a last line without a line end, so the code alone doesn't
    // tell that the file is empty.
    if ((r == OK || r == STOP) && !first.empty()) break;
    if (r != OK) {
      Alert1("This file is empty or unreadable");
      return closeInput();
    }
  }
  std::vector<FieldEntry> table(kFieldEntries);
  int32_t count = 0;
  if (!AskFields(&in, first, table.data(), &count)) {
    closeInput();
    return ABORT;
  }
  char answer[256];
  if (AnswerWith("Start from record...", "1", answer) != OK) {
    closeInput();
    return ABORT;
  }
  long start = std::strtol(answer, nullptr, 10);
  // An answer that is no number reads as 0 and so also starts from record 1.
  if (start < 1) {
    Alert1("You must start at least with record ‘1’"_mr);
    start = 1;
  }

  // The new file: beside the source by default, and never the source itself.
  FileNameBuffer newName;
  // 26 characters of the name and ".new" make 30, within the 31 of a document name.
  std::snprintf(newName, sizeof newName, "%.*s.new", static_cast<int>(kMaxNewName), name);
  FileDialogReply reply;
  for (;;) {
    if (NewFile(-1, 0, newName, &reply) != 1) return closeInput() == 1 ? OK : 0;
    plat::FSSpec chosen = reply.spec, read = source;
    bool folder = false;
    // Aliases are resolved on both sides, so that an alias of the source is refused too: writing
    // to it would destroy the text still to be read.
    plat::ResolveAliasFile(&chosen, &folder);
    plat::ResolveAliasFile(&read, &folder);
    if (chosen.parID != read.parID || std::strcmp(chosen.name, read.name) != 0) break;
    Alert1("The new file can't replace the file being transliterated. Choose another name");
  }
  int16_t outRef = -1;
  if (const int r = CreateFile(-1, -1, 0, newName, &reply, &outRef); r != OK) {
    TellFileFailure("Can't save", plat::SpecPath(reply.spec), LastOSError);
    closeInput();
    return r;
  }
  const OutputForm form = FormOf(source);

  // The loop below is left by break alone, so the matching decrement is reached even after a
  // failure.
  ++ComputeOn;
  int32_t lines = 0, incomplete = 0;
  bool failed = false, writeFailed = false;
  ReturnCode result = OK;
  // The search for a first line and the dialog's previews have moved the position; record 1 has to
  // be the file's first line.
  in.pos = 0;
  for (long record = 1;; ++record) {
    std::string line;
    const int r = in.Next(&line);
    if (r != OK && r != STOP) break;
    if (r == STOP && line.empty()) break;
    ++lines;
    std::string out;
    if (line.empty()) {
      out = form.eol;
    } else if (record >= start) {
      const int t = TransliterateRecord(line, table.data(), count, &out, &incomplete);
      // Added even to a record cut short: its finished fields are written before failed ends the
      // loop.
      out += form.eol;
      char info[kMessageSize];
      std::snprintf(info, sizeof info, "%ld records processed…"_mr, static_cast<long>(record));
      FlashInfo(info);
      if (t != OK) {
        failed = true;
        result = t;
      }
    }
    // out is empty only for a record before start, which writes nothing; a blank line carries at
    // least its line end.
    if (!out.empty() && Write(outRef, form.utf8 ? macroman::ToUtf8(out) : out) != OK) {
      writeFailed = true;
      result = ABORT;
      break;
    }
    if (failed || r == STOP) break;
  }
  --ComputeOn;
  // Only a failure in writing abandons the new file. After a stopped or failed record, what was
  // written up to there is closed and kept.
  if (writeFailed || EndWrittenFile(outRef) != OK) {
    AbandonSave(-1, &outRef);
    TellFileFailure("Can't save", plat::SpecPath(reply.spec), LastOSError);
    result = ABORT;
  } else if (MyFSClose(-1, outRef, &reply.spec) != 0) {
    TellFileFailure("Can't save", plat::SpecPath(reply.spec), LastOSError);
    result = ABORT;
  }
  if (closeInput() == 0 && result == OK) result = 0;
  char text[kMessageSize];
  // lines counts blank and skipped records too, and one derivation that gave 0 is enough for the
  // second message.
  if (!failed && !writeFailed && incomplete == 0 && lines > 0) {
    std::snprintf(text, sizeof text, "%ld records have been processed…"_mr, static_cast<long>(lines));
    Alert1(text);
  } else {
    std::snprintf(text, sizeof text, "%ld records have been processed (NOT all of them)…"_mr, static_cast<long>(lines));
    Alert1(text);
    // A write that failed was told already, with its reason.
    if (!writeFailed) TellFailure(text);
  }
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  return result;
}
