#include "core/text_editing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/characters.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/macroman.h"

namespace {

// What Filter makes of c; also for the table of the characters it changes.
constexpr char Filtered(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 208:   // en dash
    case 209:   // em dash
      return '-';
    case 210:   // curly double quotes
    case 211:
      return '"';
    case 212:   // curly single quotes
    case 213:
      return '\'';
    case 225:   // middle dot
      return static_cast<char>(165);   // bullet
    default:
      return c;
  }
}

// The characters of window w's text, or null when it has none.
struct WindowChars {
  const char* text = nullptr;
  int32_t length = 0;
};

WindowChars CharsOf(int w) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return {};
  return {WindowTextHandle(TEH[w]), GetTextHandleLength(TEH[w])};
}

bool IsLineEnd(char c) { return c == kReturn || c == kLineFeed; }

// Length of the line end at i: 2 for a return and line feed together, else 1.
int32_t LineEndLength(const char* t, int32_t i, int32_t end) {
  return (t[i] == kReturn && i + 1 < end && t[i + 1] == kLineFeed) ? 2 : 1;
}

// Offset just after the "*/" that closes a comment opened at i ("/*"), or end.
int32_t AfterComment(const char* t, int32_t i, int32_t end) {
  for (int32_t k = i + 2; k + 1 < end; ++k)
    if (t[k] == '*' && t[k + 1] == '/') return k + 2;
  return end;
}

bool OpensComment(const char* t, int32_t i, int32_t end) {
  return t[i] == '/' && i + 1 < end && t[i + 1] == '*';
}

// A set for the library's search (NUL-terminated): the characters given and those
// that Filter changes.
constexpr std::array<char, 16> SpecialSet(std::initializer_list<char> chars) {
  std::array<char, 16> set{};
  std::size_t n = 0;
  for (const char c : chars) set[n++] = c;
  for (int c = 1; c < 256; ++c)
    if (Filtered(static_cast<char>(c)) != static_cast<char>(c)) set[n++] = static_cast<char>(c);
  return set;
}

// The characters that a line's reading must look at (a NUL too): the line ends that
// may end it, the '/' that may open a comment, the continuation mark and those that
// Filter changes. A line without any is copied as it is.
constexpr std::array<char, 16> kCopySpecialSet = SpecialSet({kReturn, kLineFeed, '/', kContinuation});
// What ReadLine1 looks at: the line ends and the '*' that may follow a comment's '/'.
constexpr std::array<char, 16> kLine1SpecialSet = SpecialSet({kReturn, kLineFeed, '*'});

static_assert(kCopySpecialSet.back() == '\0' && kLine1SpecialSet.back() == '\0', "the sets must stay terminated");

// The first offset from i on whose character is in the set or a NUL, or end. A
// window's text is followed by a NUL (it is a std::string's), which stops the search
// too; past end it goes at most to the next line end.
int32_t NextInSet(const char* t, int32_t i, int32_t end, const std::array<char, 16>& set) {
  if (i >= end) return end;
  const std::size_t k = std::strcspn(t + i, set.data());
  return k < static_cast<std::size_t>(end - i) ? i + static_cast<int32_t>(k) : end;
}

// A block for a line of n bytes in *p_line: the last line's block when it has room
// (a pass reads many lines, one block does for all), else a new one. False when the
// space can't be had.
bool LineRoom(CStringHandle* p_line, Size n) {
  if (*p_line != nullptr && MyGetHandleSize(*p_line) >= n) return true;
  MyDisposeHandle(p_line);
  *p_line = reinterpret_cast<CStringHandle>(GiveSpace(n));
  return *p_line != nullptr;
}

}  // namespace

char Filter(char c) { return Filtered(c); }

ReturnCode ReadLine(int join, int w, int32_t* p_pos, int32_t end, CStringHandle* p_line, int32_t* p_skipped) {
  int32_t skippedDummy = 0;
  if (p_skipped == nullptr) p_skipped = &skippedDummy;
  *p_skipped = 0;
  const WindowChars chars = CharsOf(w);
  if (chars.text == nullptr || p_pos == nullptr || p_line == nullptr) {
    if (p_line != nullptr) MyDisposeHandle(p_line);
    if (Beta) Alert1("Err. ReadLine(). Incorrect window index");
    return ABORT;
  }
  const char* t = chars.text;
  end = std::min(end, chars.length);
  if (*p_pos < 0) *p_pos = 0;
  if (*p_pos >= end) {
    MyDisposeHandle(p_line);
    return 0;
  }

  if (join) {
    while (*p_pos < end && MySpace(t[*p_pos])) {
      ++*p_pos;
      ++*p_skipped;
    }
  }
  const int32_t s = *p_pos;

  // The line's end e: the line end that no '¬' continues, a NUL, or the end offset.
  int32_t e = s;
  bool plain = true;   // no character of the line that the copy must look at
  while ((e = NextInSet(t, e, end, kCopySpecialSet)) < end) {
    const char c = t[e];
    if (c == '\0') break;
    if (IsLineEnd(c) && !(e > s && t[e - 1] == kContinuation)) break;
    // Within the line: a continued line end, a comment or a character to filter.
    plain = false;
    if (join && OpensComment(t, e, end)) {
      e = AfterComment(t, e, end);
      continue;
    }
    e += IsLineEnd(c) ? LineEndLength(t, e, end) : 1;
  }
  const int32_t next = (e < end && IsLineEnd(t[e])) ? e + LineEndLength(t, e, end) : e + 1;

  const bool slashes = join && e - s >= 2 && t[s] == '/' && t[s + 1] == '/';
  if (e == s || slashes) {
    if (!LineRoom(p_line, 1)) return ABORT;
    (**p_line)[0] = '\0';
    *p_pos = next;
    return 1;
  }

  // The copy is never longer than the scanned text: one block of that size does.
  if (!LineRoom(p_line, (e - s) + 4)) return ABORT;
  char* out = **p_line;
  int32_t n = 0;
  if (plain) {
    std::memcpy(out, t + s, static_cast<std::size_t>(e - s));
    n = e - s;
  }
  for (int32_t i = plain ? e : s; i < e;) {
    const int32_t k = NextInSet(t, i, e, kCopySpecialSet);
    std::memcpy(out + n, t + i, static_cast<std::size_t>(k - i));
    n += k - i;
    if ((i = k) >= e) break;
    const char c = t[i];
    if (join && OpensComment(t, i, e)) {
      i = AfterComment(t, i, e);
      continue;
    }
    if (c == kContinuation && i + 1 < e && IsLineEnd(t[i + 1])) {
      // '¬' and the line end after it each become a blank.
      out[n++] = ' ';
      out[n++] = ' ';
      i += 1 + LineEndLength(t, i + 1, e);
      continue;
    }
    if (IsLineEnd(c)) {   // inside a comment's reach only; dropped
      ++i;
      continue;
    }
    out[n++] = Filter(c);
    ++i;
  }
  while (n > 0 && (MySpace(out[n - 1]) || out[n - 1] == kLineFeed)) --n;
  out[n] = '\0';
  *p_pos = next;
  return 1;
}

int ReadLine1(int report, int w, int32_t* p_pos, int32_t end, char* buf, int32_t size) {
  const WindowChars chars = CharsOf(w);
  if (chars.text == nullptr) {
    if (Beta) Alert1("Err. ReadLine1(). Incorrect window index");
    return 0;
  }
  // Below 3 bytes no character fits and the reader would never advance.
  if (p_pos == nullptr || buf == nullptr || size < 3) return 0;
  const char* t = chars.text;
  end = std::min(end, chars.length);
  if (*p_pos < 0) *p_pos = 0;
  if (*p_pos >= end) return 0;

  const int32_t room = size - 2;
  int32_t n = 0;
  int32_t i = *p_pos;
  while (i < end) {
    // The characters up to the next one to look at go at once, as far as room allows.
    const int32_t k = std::min(NextInSet(t, i, end, kLine1SpecialSet), i + (room - n));
    std::memcpy(buf + n, t + i, static_cast<std::size_t>(k - i));
    n += k - i;
    if ((i = k) >= end) break;
    const char c = t[i];
    if (c == '\0') break;
    if (IsLineEnd(c)) break;
    if (c == '*' && n > 0 && i > *p_pos && t[i - 1] == '/' && buf[n - 1] == '/') {
      // The '/' already stored opened a comment.
      --n;
      i = AfterComment(t, i - 1, end);
      continue;
    }
    if (n >= room) {
      // More of the line follows than the buffer holds.
      buf[n] = '\0';
      *p_pos = i;
      if (!report) return 1;
      const std::string text = "\rSelection too long, truncated: "_mr + std::string(buf) + "…\r"_mr;
      if (ScriptExecOn) Print(wTrace, text.c_str());
      else Alert1(text.c_str());
      return 0;
    }
    buf[n++] = Filter(c);
    ++i;
  }
  buf[n] = '\0';
  *p_pos = (i < end && IsLineEnd(t[i])) ? i + LineEndLength(t, i, end) : i + 1;
  while (n > 0 && MySpace(buf[n - 1])) buf[--n] = '\0';
  return 1;
}
