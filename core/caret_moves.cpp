/*
 * Computes new caret positions by scanning the text of a window. Each move takes a snapshot
 * through Open, starts from the selection's start when going back and from its end when going
 * forward, and hands the result to Place, which clamps it, applies extend and brings the selection
 * into view. SelectSomething sets its selection directly instead. Nothing here changes the text
 * itself.
 */
#include "core/caret_moves.h"

#include <algorithm>

#include "core/characters.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"

namespace {

struct Text {
  TextHandle th = nullptr;
  const char* t = nullptr;
  int32_t length = 0;
  int32_t start = 0, end = 0;   // the selection
};

// Fills x only when it returns true. The length and selection are copies taken now, so a later
// change of selection doesn't show in x.
bool Open(int w, Text* x) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return false;
  x->th = TEH[w];
  x->t = WindowTextHandle(x->th);
  x->length = GetTextHandleLength(x->th);
  TextGetSelection(&x->start, &x->end, x->th);
  return true;
}

bool Separates(char c) { return IsWhiteSpace(c) || c == kNonBreakingSpace || c == '\x10'; }

// A line end that no continuation sign holds back.
bool EndsLine(const Text& x, int32_t i) {
  // In "a¬\rb\r" the return at 2 is held back by the sign before it, and the one at 4 ends the
  // line.
  return x.t[i] == kReturn && !(i > 0 && x.t[i - 1] == kContinuation);
}

// With extend and a selection of 5 to 9, position 12 gives 5 to 12, position 3 gives 3 to 9, and
// position 7 gives 5 to 7. Callers may pass a position outside the text, since it is clamped
// first.
int Place(int w, const Text& x, int32_t pos, int extend, int mode) {
  pos = std::clamp<int32_t>(pos, 0, x.length);
  int32_t a = pos, b = pos;
  if (extend) {
    if (pos > x.start) {
      a = x.start;
      b = pos;
    } else {
      a = pos;
      b = x.end;
    }
  }
  SelectBehind(a, b, x.th);
  ShowSelect(mode, w);
  return 1;
}

}  // namespace

int DoArrowKey(int w, int key, int extend, int word) {
  switch (key) {
    case 11: MovePage(w, -1, extend); return 1;
    case 12: MovePage(w, 1, extend); return 1;
    case 28: MoveWord(w, -1, extend, word); return 1;
    case 29: MoveWord(w, 1, extend, word); return 1;
    case 30: MoveParagraph(w, -1, extend); return 1;
    case 31: MoveParagraph(w, 1, extend); return 1;
    default: return 0;
  }
}

// The position first steps by one character, so a caret already at a word's start goes on to the
// neighbouring word. In "ab cd", going back by word from 5 gives 3 and from 3 gives 0; going
// forward from 0 gives 3, past the space.
int MoveWord(int w, int direction, int extend, int word) {
  Text x;
  if (!Open(w, &x)) return 0;
  int32_t pos = 0;
  if (direction < 0) {
    pos = std::max<int32_t>(0, x.start - 1);
    if (word) {
      while (pos > 0 && Separates(x.t[pos])) --pos;
      while (pos > 0 && !Separates(x.t[pos - 1])) --pos;
    }
    return Place(w, x, pos, extend, 0);
  }
  pos = std::min(x.length, x.end + 1);
  if (word) {
    while (pos < x.length && !Separates(x.t[pos])) ++pos;
    while (pos < x.length && Separates(x.t[pos])) ++pos;
  }
  return Place(w, x, pos, extend, 2);
}

// Going back from inside a line stops at that line's own start; from the start it passes over the
// returns before it to the previous line. In "a\r\rb", forward from 0 gives 3 and back from 3
// gives 0.
int MoveParagraph(int w, int direction, int extend) {
  Text x;
  if (!Open(w, &x)) return 0;
  int32_t pos = 0;
  if (direction > 0) {
    pos = x.end;
    while (pos < x.length && !EndsLine(x, pos)) ++pos;
    if (pos < x.length) ++pos;
    while (pos < x.length && x.t[pos] == kReturn) ++pos;
    return Place(w, x, pos, extend, 2);
  }
  pos = x.start - 1;
  while (pos >= 0 && x.t[pos] == kReturn) --pos;
  while (pos >= 0 && !EndsLine(x, pos)) --pos;
  return Place(w, x, pos + 1, extend, 0);
}

// Stops at every return, even one after a continuation sign, unlike MoveParagraph.
int MoveLine(int w, int direction, int extend) {
  Text x;
  if (!Open(w, &x)) return 0;
  int32_t pos = 0;
  if (direction < 0) {
    pos = x.start;
    if (pos < 2) pos = 0;
    while (pos > 0 && x.t[pos - 1] != kReturn) --pos;
  } else {
    pos = x.end;
    while (pos < x.length && x.t[pos] != kReturn) ++pos;
  }
  return Place(w, x, pos, extend, 1);
}

int MovePage(int w, int direction, int extend) {
  Text x;
  if (!Open(w, &x)) return 0;
  // An engine that counts no line would divide by 0: the caret then stays.
  const int32_t lines = x.th->LineCount();
  if (lines < 1) return 1;
  const int32_t height = TextGetViewRect(x.th).bottom - TextGetViewRect(x.th).top;
  const int32_t visible = std::max<int32_t>(1, height / std::max<int16_t>(1, LineHeight(w)));
  // About two thirds of a page, taken from the average line length: 3000 characters on 100 lines
  // with 30 visible give 2 * 30 * 30 / 3 = 600. The 64-bit product can't overflow before the
  // clamp.
  const int64_t step = 2LL * (x.length / lines) * visible / 3;
  const int64_t from = direction > 0 ? x.end : x.start;
  const int32_t pos = static_cast<int32_t>(std::clamp<int64_t>(from + direction * step, 0, x.length));
  return Place(w, x, pos, extend, direction > 0 ? 2 : 0);
}

int SelectSomething(int w) {
  Text x;
  if (!Open(w, &x)) return 0;
  if (w != wStartString) return 1;
  // The clamps bring a caret after the final return back into the last line: in "abc\r" a caret at
  // 4 becomes 2 and 3, and the selection 0 to 3, without the return.
  int32_t a = std::clamp<int32_t>(x.start, 0, std::max<int32_t>(0, x.length - 2));
  int32_t b = std::clamp<int32_t>(x.end, 0, std::max<int32_t>(0, x.length - 1));
  while (a > 0 && x.t[a - 1] != kReturn) --a;
  while (b < x.length && x.t[b] != kReturn) ++b;
  while (a < b && MySpace(x.t[a])) ++a;
  // Only blanks were found, or no text at all; the selection stays as it was.
  if (a >= b) return 0;
  SetSelect(a, b, x.th);
  return 1;
}
