/*
 * Gives parsers small steps for reading script text. The cursor functions move the caller's own
 * pointer and stop on the character they return, so the caller can test it and decide whether to
 * step over it. The comparisons leave their strings unchanged.
 */
#include "core/lexical.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/macroman.h"

char NextChar(const char** p_cursor) {
  if (p_cursor == nullptr || *p_cursor == nullptr) return '\0';
  while (MySpace(**p_cursor)) ++*p_cursor;
  return **p_cursor;
}

int CheckEnd(char c) { return c == '\0' ? 1 : 0; }

char GetEnd(const char** p_cursor) {
  if (p_cursor == nullptr || *p_cursor == nullptr) return '\0';
  while (**p_cursor != '\0' && **p_cursor != kLineFeed && **p_cursor != '[') ++*p_cursor;
  return **p_cursor;
}

// Counts the leading characters that agree, then requires that all n did and that t ends there.
// For s "GRAMMAR" and t "GRAM", n = 4 gives 1; n = 3 gives 0, since t goes on with 'M'.
int Match(int caseFlag, CStringHandle s, CStringHandle t, int32_t n) {
  if (s == nullptr || t == nullptr || n < 0) return 0;
  const int32_t ls = MyHandleLen(s);
  const int32_t lt = MyHandleLen(t);
  // Within its handle, a string reads as NUL past its length.
  auto at = [](CStringHandle h, int32_t len, int32_t i) { return i < len ? (*h)[i] : '\0'; };
  int32_t i = 0;
  while (i < n) {
    const char a = at(s, ls, i);
    if (a == '\0') break;
    const char b = at(t, lt, i);
    // Raising one side at a time is enough: of two letters differing only in case, one is already
    // a capital.
    const bool agree = a == b || (caseFlag == 0 && (UpperCase(a) == b || a == UpperCase(b)));
    if (!agree) break;
    ++i;
  }
  return (i == n && at(t, lt, n) == '\0') ? 1 : 0;
}

int32_t FindPattern(CStringHandle text, const char* pattern, int32_t* p_end) {
  if (text == nullptr || pattern == nullptr || pattern[0] == '\0') return -1;
  const int32_t len = MyHandleLen(text);
  const int32_t plen = static_cast<int32_t>(std::strlen(pattern));
  // The bound keeps the comparison inside the text. "ca" in "abcab" gives 2, with *p_end 4.
  for (int32_t i = 0; i + plen <= len; ++i) {
    if (std::memcmp(*text + i, pattern, static_cast<std::size_t>(plen)) == 0) {
      if (p_end) *p_end = i + plen;
      return i;
    }
  }
  return -1;
}

int Expect(char expected, const char* after, char found) {
  const std::string e(1, expected);
  const std::string a = after ? after : "";
  std::string line = "Expecting ‘"_mr + e + "’ after ‘"_mr + a;
  if (IsWhiteSpace(found)) {
    line += "’. Found a space instead.\r"_mr;
  } else if (found >= 32 && found <= 126) {
    line += "’. Found ‘"_mr + std::string(1, found) + "’ instead.\r"_mr;
  } else {
    char code[48];
    std::snprintf(code, sizeof code, " (ASCII %ld) instead.\r", static_cast<long>(ByteToInt(found)));
    // A NUL would end the message early: the code alone names it.
    const std::string shown = found == '\0' ? std::string() : std::string(1, found);
    line += "’. Found ‘"_mr + shown + "’"_mr + code;
  }
  Print(wTrace, line.c_str());
  return 1;
}
