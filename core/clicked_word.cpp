/*
 * Finds the word a user points at in an editable window and feeds it to the help display, and
 * reads bracketed remarks out of stored text. GetClickedWord tries a quoted text first and a plain
 * word second. Either way it moves the window's selection to what it found, so ShowHelpOnText
 * changes the selection too.
 */
#include "core/clicked_word.h"

#include <algorithm>
#include <cstring>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/text_layer.h"
#include "core/window_table.h"

namespace {

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void CopyOut(const char* t, int32_t a, int32_t b, char* out) {
  // At most 255 characters are copied so that the terminator fits; a negative span gives an empty
  // string. A longer text stays selected whole although its copy is cut.
  const int32_t n = std::min<int32_t>(b - a, kClickedWordSize - 1);
  std::memcpy(out, t + a, static_cast<std::size_t>(std::max<int32_t>(0, n)));
  out[std::max<int32_t>(0, n)] = '\0';
}

}  // namespace

int GetClickedWord(int w, char* out) {
  if (out == nullptr) return 0;
  out[0] = '\0';
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  TextHandle th = TEH[w];
  const char* t = WindowTextHandle(th);
  const int32_t length = GetTextHandleLength(th);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, th);

  // A quoted text around the selection, both quotes on its line.
  int32_t open = start - 1;
  while (open >= 0 && t[open] != '"' && t[open] != kReturn) --open;
  int32_t close = end;
  while (close < length && t[close] != '"' && t[close] != kReturn) ++close;
  if (open >= 0 && t[open] == '"' && close < length && t[close] == '"') {
    SetSelect(open + 1, close, th);
    CopyOut(t, open + 1, close, out);
    return 1;
  }

  int32_t a = start, b = end;
  while (a > 0 && IsAlnum(t[a - 1])) --a;
  while (b < length && IsAlnum(t[b])) ++b;
  // Tested before '_' and '(' are added, so these alone make no word. In "play _chan(3)" with the
  // caret inside "chan", a is 6 and b is 10; the two steps below widen that to 5 and 11, giving
  // "_chan(".
  if (a == b) return 0;
  if (a > 0 && t[a - 1] == '_') --a;
  if (b < length && t[b] == '(') ++b;
  SetSelect(a, b, th);
  CopyOut(t, a, b, out);
  return 1;
}

int ShowHelpOnText(int w) {
  char word[kClickedWordSize];
  const int r = GetClickedWord(w, word);
  if (r == 1) {
    FilterHelpSelector(word);
    DisplayHelp(word);
  }
  return r;
}

int GetInitialRemark(CStringHandle text, char* out) {
  if (out == nullptr) return 1;
  out[0] = '\0';
  const int32_t length = MyHandleLen(text);
  if (length == 0) return 1;
  const char* t = *text;
  const char* open = static_cast<const char*>(std::memchr(t, '[', static_cast<std::size_t>(length)));
  if (open == nullptr) return 1;
  int32_t n = 0;
  // An unclosed bracket is read to the end of the text or to 200 characters.
  for (const char* c = open + 1; c < t + length && *c != ']' && n < kRemarkSize - 1; ++c) out[n++] = *c;
  out[n] = '\0';
  return 1;
}
