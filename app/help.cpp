#include "app/help.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/window_activation.h"
#include "core/document_io.h"
#include "core/document_lines.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"

namespace {

constexpr int kHelpCursor = 128;
constexpr char kCommandKeySymbol = 17;   // menu item texts may carry it before their key
constexpr const char* kHeaderMark = "###";
constexpr const char* kNotDocumented = "This item is not documented.";

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The line begins with key, the case of ASCII letters aside.
bool BeginsWith(const std::string& line, const std::string& key) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (LowerAscii(line[i]) != LowerAscii(key[i])) return false;
  return true;
}

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

// The Help window's text and the start of each of its lines.
struct HelpLines {
  std::string text = WindowText(wHelp);
  // The line at offset from: its end (the CR or the text's end).
  std::size_t EndOf(std::size_t from) const {
    const std::size_t cr = text.find('\r', from);
    return cr == std::string::npos ? text.size() : cr;
  }
};

// The header line each key found, so that the Help window answers a key with the
// entry the file gives it, and not with another entry shown before whose header the
// key also begins ("Clear" after "Clear window"). Keys are kept in lower case.
std::map<std::string, std::string>& Found() {
  static std::map<std::string, std::string> headers;
  return headers;
}

std::string Lower(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

// The line of the Help window equal to header: true with its span.
bool FindInWindow(const std::string& header, int32_t* start, int32_t* end) {
  const HelpLines lines;
  for (std::size_t at = 0; at < lines.text.size();) {
    const std::size_t stop = lines.EndOf(at);
    if (stop - at == header.size() && lines.text.compare(at, header.size(), header) == 0) {
      *start = static_cast<int32_t>(at);
      *end = static_cast<int32_t>(stop);
      return true;
    }
    at = stop + 1;
  }
  return false;
}

// The lines of the first entry of the help file whose header begins with key: empty
// when the file has none, or can't be read.
std::vector<std::string> EntryInFile(const std::string& key) {
  std::vector<std::string> entry;
  if (HelpRefnum == -1) return entry;
  int32_t pos = 0;
  for (;;) {
    std::string line;
    const int r = ReadLineText(NO, NO, HelpRefnum, NO, LineForm::Complete, &line, &pos);
    if (r != OK && r != STOP) break;
    const bool header = line.compare(0, std::strlen(kHeaderMark), kHeaderMark) == 0;
    if (!entry.empty() && header) break;
    if (entry.empty() && !line.empty() && line[0] == '#') {
      PleaseWait();
      if (BeginsWith(line, key)) entry.push_back(line);
    } else if (!entry.empty() && !(r == STOP && line.empty())) {
      // An empty last line is none of the entry's: the file just ended with a line end.
      entry.push_back(line);
    }
    if (r == STOP) break;
  }
  return entry;
}

void SelectInHelp(int32_t start, int32_t end) {
  SetSelect(start, end, TEH[wHelp]);
  ShowSelect(1, wHelp);
}

}  // namespace

ReturnCode app::FilterHelpSelector(char* selector) {
  if (selector == nullptr) return 1;
  std::size_t n = 0;
  while (selector[n] != '\0' && selector[n] != kCommandKeySymbol) {
    if (IsWhite(selector[n])) selector[n] = ' ';
    ++n;
  }
  selector[n] = '\0';
  while (n > 0 && selector[n - 1] == ' ') selector[--n] = '\0';
  std::size_t first = 0;
  while (selector[first] == ' ') ++first;
  if (first > 0) std::memmove(selector, selector + first, n - first + 1);
  return 1;
}

ReturnCode app::DisplayHelp(char* selector) {
  PleaseWait();
  Help = 0;
  if (selector == nullptr || selector[0] == '\0' || TEH[wHelp] == nullptr) return 0;
  const std::string key = std::string(kHeaderMark) + " " + selector;
  if (Window[wHelp] != nullptr) plat::ShowWindow(Window[wHelp]);
  int32_t start = 0, end = 0;
  // A Help window emptied (closed) keeps no entry.
  if (GetTextLength(wHelp) == 0) Found().clear();
  const auto known = Found().find(Lower(key));
  if (known == Found().end() || !FindInWindow(known->second, &start, &end)) {
    ShowMessage(0, wMessage, "Searching the ‘QM2 help’ data-base…"_mr);
    FlashInfo(key.c_str());
    ++LoadOn;
    std::vector<std::string> entry = EntryInFile(key);
    --LoadOn;
    // An item without an entry gets the key and the note.
    if (entry.empty()) entry = {key, kNotDocumented};
    Found()[Lower(key)] = entry.front();
    if (!FindInWindow(entry.front(), &start, &end)) {
      const int32_t length = GetTextLength(wHelp);
      SetSelect(length, length, TEH[wHelp]);
      // A text that does not end a line yet gets its line end first.
      if (length > 0 && GetTextChar(wHelp, length - 1) != '\r') PrintBehind(wHelp, "\r");
      start = GetTextLength(wHelp);
      end = start + static_cast<int32_t>(entry.front().size());
      for (const std::string& line : entry) PrintBehindln(wHelp, line.c_str());
    }
    HideWindowOf(wMessage);
    HideWindowOf(wInfo);
  }
  Dirty[wHelp] = 0;
  SelectInHelp(start, end);
  app::QMActivateWindow(-5, wHelp);
  if (Window[wHelp] != nullptr) plat::BringToFront(Window[wHelp]);
  return OK;
}

ReturnCode DisplayFile(int w, const char* name) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr || name == nullptr) return 0;
  plat::FSSpec spec;
  if (plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, name, &spec) != 0) return 0;
  int16_t refnum = -1;
  if (MyOpen(&spec, plat::fsRdPerm, &refnum) != 0) return 0;
  ++LoadOn;
  ClearWindow(0, w);
  ReadFile(w, refnum);
  CloseMe(&refnum);
  SetSelect(0, 0, TEH[w]);
  ShowSelect(1, w);
  Dirty[w] = 0;
  QMActivateWindow(-5, w);
  --LoadOn;
  return OK;
}

std::string SelectedHelpEntry() {
  if (TEH[wHelp] == nullptr) return "";
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[wHelp]);
  const HelpLines lines;
  const std::size_t from = static_cast<std::size_t>(start);
  if (from >= lines.text.size() || lines.text.compare(from, std::strlen(kHeaderMark), kHeaderMark) != 0) return "";
  if (from > 0 && lines.text[from - 1] != '\r') return "";
  std::size_t at = lines.EndOf(from);
  while (at < lines.text.size()) {
    const std::size_t next = at + 1;
    if (lines.text.compare(next, std::strlen(kHeaderMark), kHeaderMark) == 0) break;
    at = lines.EndOf(next);
  }
  std::string entry = lines.text.substr(from, at - from);
  // The empty lines that part it from the next entry are no part of it.
  while (!entry.empty() && entry.back() == '\r') entry.pop_back();
  return entry + "\r";
}

void OpenHelpIfThere() {
  if (HelpRefnum != -1) return;
  plat::FSSpec spec;
  if (plat::FSMakeFSSpec(RefNumqm2, ParIDqm2, kHelpFileName, &spec) != 0) return;
  if (MyOpen(&spec, plat::fsRdPerm, &HelpRefnum) != 0) HelpRefnum = -1;
}

ReturnCode mHelp(int /*w*/) {
  if (OpenHelp() != OK) return OK;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  Help = 1;
  plat::SetCursorById(kHelpCursor);
  return OK;
}
