#include "core/replaced_characters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

namespace {

// What the marks of each window's text stood for, in text order.
std::u32string gLost[WMAX];
std::u32string& Lost(int w) { return gLost[w]; }

int32_t MarksIn(const char* from, const char* to) {
  return static_cast<int32_t>(std::count(from, to, macroman::kReplacedChar));
}

}  // namespace

void InitReplacedCharacters() { ForgetReplacedCharacters(); }

void ForgetReplacedCharacters() {
  // Freed, not just emptied: a project leaves nothing of its texts on the heap.
  for (std::u32string& lost : gLost) std::u32string().swap(lost);
}

void NoteReplacedCharacters(int w, int32_t before, const std::u32string& lost) {
  if (!IsWindowIndex(w)) return;
  // A fresh text forgets the marks of the one before; appended text adds to them.
  if (before <= 0) Lost(w).clear();
  Lost(w) += lost;
}

char32_t ReplacedCharacter(int w, int32_t n) {
  if (!IsWindowIndex(w) || TEH[w] == nullptr || n < 0) return 0;
  const std::u32string& lost = Lost(w);
  const char* t = WindowTextHandle(TEH[w]);
  // Marks deleted, typed or pasted since the reading: which is which can't be told.
  if (t == nullptr || static_cast<std::size_t>(MarksIn(t, t + GetTextHandleLength(TEH[w]))) != lost.size() ||
      static_cast<std::size_t>(n) >= lost.size())
    return 0;
  return lost[static_cast<std::size_t>(n)];
}

bool RefuseReplacedLine(int w, int32_t start, const char* line) {
  if (line == nullptr) return false;
  const char* mark = std::strchr(line, macroman::kReplacedChar);
  if (mark == nullptr) return false;
  // The mark's rank in the window's text: those before the line and those before it
  // in the line.
  int32_t n = MarksIn(line, mark);
  if (IsWindowIndex(w) && TEH[w] != nullptr && WindowTextHandle(TEH[w]) != nullptr) {
    const char* t = WindowTextHandle(TEH[w]);
    n += MarksIn(t, t + std::clamp(start, int32_t{0}, GetTextHandleLength(TEH[w])));
  }
  const char32_t c = ReplacedCharacter(w, n);
  char reason[kMessageSize];
  if (c != 0)
    std::snprintf(reason, sizeof reason,
                  "\rCan't compile this line: character U+%04lX has no form in this program's character set and was "
                  "replaced when the document was read\r",
                  static_cast<unsigned long>(c));
  else
    std::snprintf(reason, sizeof reason, "%s",
                  "\rCan't compile this line: it holds a character that has no form in this program's character "
                  "set, replaced when the document was read\r");
  Print(wTrace, reason);
  const std::string offending = std::string("??? ") + line + "\r";
  Print(wTrace, offending.c_str());
  return true;
}
