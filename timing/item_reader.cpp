#include "timing/item_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/replaced_characters.h"
#include "core/run_state.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/encoder.h"
#include "grammar/time_patterns.h"

int32_t Sel1, Sel2;

void InitItemReaderGlobals() { Sel1 = Sel2 = 0; }

namespace {

// Beyond this a paragraph can't be a selection the system could encode.
constexpr std::size_t kMaxParagraph = 1u << 30;

bool IsReturn(char c) { return c == '\r' || c == '\n'; }

// An encodable selection is at most this long.
constexpr int32_t kMaxSelection = 32000;

// A message of the selection commands: a Trace line (with its period) under a
// script, else an alert.
void Tell(const char* text) {
  if (ScriptExecOn) {
    Print(wTrace, text);
    Print(wTrace, ".\r");
  } else {
    Alert1(text);
  }
}

// Raises SelectOn for the life of the object.
struct Selecting {
  Selecting() { SelectOn = 1; }
  ~Selecting() { SelectOn = 0; }
};

}  // namespace

ReturnCode ReadToBuff(int stripcomments, int multiline, int w, int32_t* p_pos, int32_t end,
                      CStringHandle* p_buffer) {
  if (p_buffer == nullptr || *p_buffer == nullptr || p_pos == nullptr || MyGetHandleSize(*p_buffer) - 1 < 2)
    return ABORT;
  end = std::min(end, GetTextLength(w));
  if (*p_pos < 0) *p_pos = 0;
  if (*p_pos >= end) return 0;
  std::string text;
  int32_t i = *p_pos;
  int32_t next = end;   // where reading goes on after the paragraph
  char previous = '\0';
  for (; i < end; ++i) {
    const char c = GetTextChar(w, i);
    if (stripcomments && c == '*' && previous == '/' && !text.empty() && text.back() == '/') {
      text.pop_back();
      int32_t j = i + 1;
      while (j < end && !(GetTextChar(w, j) == '*' && j + 1 < end && GetTextChar(w, j + 1) == '/')) ++j;
      if (j >= end) {   // the text ends inside the comment, like a return
        i = end;
        break;
      }
      i = j + 1;   // onto the closing '/'
      previous = '\0';
      continue;
    }
    if (IsReturn(c)) {
      if (previous == kContinuation) {
        previous = c;
        continue;   // the sign already stands as a blank
      }
      if (c == '\n' && previous == '\r') {
        previous = c;
        continue;   // one line end
      }
      if (text.empty() || multiline) {
        previous = c;
        continue;
      }
      next = i + 1;
      break;
    }
    if (multiline && stripcomments && c == '[') {
      next = i;
      break;
    }
    text += c == kContinuation ? ' ' : Filter(c);
    previous = c;
    if (text.size() > kMaxParagraph) {
      *p_pos = i + 1;
      if (ScriptExecOn) Print(wTrace, "Too long paragraph in selection. Aborted.\r");
      else Alert1("Too long paragraph in selection");
      return 0;
    }
  }
  while (!text.empty() && (MySpace(text.back()) || text.back() == '\n')) text.pop_back();
  while (MyGetHandleSize(*p_buffer) - 1 < static_cast<Size>(text.size()) + 1) {
    CStringHandle grown = IncreaseSpace(*p_buffer);
    if (grown == nullptr) return ABORT;
    *p_buffer = grown;
  }
  std::memcpy(**p_buffer, text.c_str(), text.size() + 1);
  *p_pos = next;
  return 1;
}

int32_t ItemStart(int w, int32_t pos, int32_t end) {
  for (;;) {
    // Returns too: the paragraph copier passes over the returns before an item.
    while (pos < end && (MySpace(GetTextChar(w, pos)) || IsReturn(GetTextChar(w, pos)))) ++pos;
    if (pos >= end) return end;
    const char c = GetTextChar(w, pos);
    if (c == '/' && pos + 1 < end && GetTextChar(w, pos + 1) == '/') {
      // A comment line, as the line readers of the compilers take it.
      while (pos < end && !IsReturn(GetTextChar(w, pos))) ++pos;
      continue;
    }
    if (c != '[') return pos;
    while (pos < end && GetTextChar(w, pos) != ']') ++pos;
    if (pos >= end) return -1;
    ++pos;
  }
}

namespace {

// The refusal of an item is written into the Trace window only; it is a failure of
// the command too, told with that text up to the echo of the refused line ("???").
void TellRefusal(int32_t traceStart) {
  std::string why, line;
  for (int32_t i = std::max<int32_t>(traceStart, 0); i <= GetTextLength(wTrace); ++i) {
    const char c = i < GetTextLength(wTrace) ? GetTextChar(wTrace, i) : '\r';
    if (!IsReturn(c)) {
      line += c;
      continue;
    }
    if (line.rfind("???", 0) == 0) break;
    if (!line.empty()) why += (why.empty() ? "" : " ") + line;
    line.clear();
  }
  if (!why.empty()) TellFailure(why.c_str());
}

}  // namespace

ReturnCode SelectionToBuffer(int loose, int multiline, int w, TokenArray* p_item, int32_t* p_end) {
  if (!CompiledPt) {
    const int r = CompilePatterns();
    if (r != OK) return r;
  }
  if (p_item == nullptr) return ABORT;
  if (*p_item != nullptr) MyDisposeHandle(p_item);
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  const Selecting selecting;
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  end = std::min(end, GetTextLength(w));
  start = ItemStart(w, start, end);
  if (start < 0 || start >= end) return 0;   // nothing, or a remark left open
  // The bound is the item's: a long selection of short items is encoded item by item.
  CStringHandle text =
      reinterpret_cast<CStringHandle>(GiveSpace(static_cast<Size>(std::min(end - start, kMaxSelection) + 4)));
  if (text == nullptr) {
    Tell("No data selected");
    return ABORT;
  }
  int32_t pos = start;
  const int r = ReadToBuff(/*stripcomments=*/YES, multiline, w, &pos, end, &text);
  if (r != 1 || (*text)[0] == '\0') {
    MyDisposeHandle(&text);
    if (r == ABORT) return ABORT;
    Tell("No data selected");
    return 0;
  }
  if (std::strlen(*text) > static_cast<std::size_t>(kMaxSelection)) {
    MyDisposeHandle(&text);
    Tell("Selection larger than 32,000 chars.  Can't encode");
    return 0;
  }
  const int32_t traceStart = GetTextLength(wTrace);
  if (RefuseReplacedLine(w, start, *text)) {
    MyDisposeHandle(&text);
    if (!ScriptExecOn) TellRefusal(traceStart);
    return 0;
  }
  if (p_end != nullptr) *p_end = pos;
  const char* first = *text;
  const char* last = first + std::strlen(first) - 1;
  int status = 1;
  TokenArray item = Encode(loose, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
  MyDisposeHandle(&text);
  if (item == nullptr) {
    if (EmergencyExit) return ABORT;
    if (!ScriptExecOn) TellRefusal(traceStart);
    return status != 1 ? status : 0;
  }
  *p_item = item;
  return 1;
}
